# bash completion for tessarel-cli                          -*- shell-script -*-
#
# Ports are offered without touching any device: the simulated coordinators
# announced in the user's runtime folder (as sim-NAME) and the serial devices
# under /dev. Region names for --regions come from the region file of the
# data folder the program would use.

_tessarel_cli_ports()
{
    local dir
    if [[ -n ${XDG_RUNTIME_DIR-} ]]; then
        dir=$XDG_RUNTIME_DIR/tessarel/coordinators
    else
        dir=/tmp/tessarel-$(id -u)/coordinators
    fi
    local link
    for link in "$dir"/*; do
        [[ -L $link ]] && printf 'sim-%s\n' "${link##*/}"
    done
    for link in /dev/ttyACM* /dev/ttyUSB*; do
        [[ -e $link ]] && printf '%s\n' "${link##*/}" "$link"
    done
}

_tessarel_cli_regions()
{
    local file=$1 data_dir=$2
    if [[ -z $file ]]; then
        if [[ -n $data_dir ]]; then
            file=$data_dir/config_nv_regions.txt
        elif [[ -f config_nv_regions.txt ]]; then
            file=config_nv_regions.txt
        else
            file=${XDG_DATA_HOME:-$HOME/.local/share}/tessarel/config_nv_regions.txt
        fi
    fi
    [[ -r $file ]] || return
    # The first field of each row, the clone mark and blanks removed.
    sed -n 's/^[[:space:]]*\**\([^:*[:space:]][^:]*[^:*[:space:]]\|[^:*[:space:]]\)\**[[:space:]]*:.*/\1/p' \
        "$file" | grep -v '^NV Region$'
}

_tessarel_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="ports read write clone compare form reset"
    local common="--data-dir --regions-file --content-file --force --json --quiet --help --version"

    case $prev in
        --data-dir)
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
        --regions-file | --content-file | --out)
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        --frame-counter-margin)
            return
            ;;
    esac

    # The command, the arguments after it, and the files named so far.
    local command="" data_dir="" regions_file="" i word
    local -a arguments=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
            --data-dir | --regions-file | --content-file | --out | --regions | \
                --frame-counter-margin)
                ((i++))
                [[ $word == --data-dir ]] && data_dir=${COMP_WORDS[i]}
                [[ $word == --regions-file ]] && regions_file=${COMP_WORDS[i]}
                ;;
            -*) ;;
            *)
                if [[ -z $command ]]; then
                    command=$word
                else
                    arguments+=("$word")
                fi
                ;;
        esac
    done

    if [[ $prev == --regions ]]; then
        local done_names=${cur%"${cur##*,}"}
        local names
        names=$(_tessarel_cli_regions "$regions_file" "$data_dir")
        COMPREPLY=($(compgen -P "$done_names" -W "$names" -- "${cur##*,}"))
        compopt -o nospace 2>/dev/null
        return
    fi

    if [[ $cur == -* ]]; then
        local options=$common
        case $command in
            read) options+=" --regions --all --out" ;;
            write | clone) options+=" --no-verify --frame-counter-margin" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
    fi

    local n=${#arguments[@]}
    case $command in
        read | form | reset)
            ((n == 0)) && COMPREPLY=($(compgen -W "$(_tessarel_cli_ports)" -- "$cur"))
            ;;
        clone)
            ((n < 2)) && COMPREPLY=($(compgen -W "$(_tessarel_cli_ports)" -- "$cur"))
            ;;
        write | compare)
            if ((n == 0)); then
                COMPREPLY=($(compgen -W "$(_tessarel_cli_ports)" -- "$cur"))
            elif ((n == 1)); then
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            ;;
    esac
}

complete -F _tessarel_cli tessarel-cli
