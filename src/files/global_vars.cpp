/*
 * Holds the one GlobalVars instance, made on the first call to global_vars(), and fills it at
 * start-up with the three data file paths resolved against the current working directory and an
 * empty keyword list.
 */
#include "files/global_vars.h"

#include <QDir>

GlobalVars& global_vars() {
    static GlobalVars vars;
    return vars;
}

QString resource_path(const QString& name) {
    return QDir::current().absoluteFilePath(name);
}

void init_global_vars() {
    GlobalVars& g = global_vars();
    g.id_file = resource_path(QStringLiteral("config_nv_regions.txt"));
    g.content_file = resource_path(QStringLiteral("read_content.txt"));
    g.descriptions_file = resource_path(QStringLiteral("NV_Descriptions.txt"));
    g.nv_multi_page_key_words.clear();
}

bool is_multi_page_name(const QString& name) {
    for (const QString& key : global_vars().nv_multi_page_key_words) {
        // An empty key is skipped because every name contains the empty string and would match.
        if (!key.isEmpty() && name.contains(key)) {
            return true;
        }
    }
    return false;
}
