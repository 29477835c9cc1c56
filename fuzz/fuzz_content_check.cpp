// The content file check on any file content. A file that passes, its header
// repaired where it lacked one, passes again and is left as it is.
#include <cstdint>
#include <cstdlib>

#include "file_check_support.h"
#include "files/file_checks.h"
#include "files/multi_page_keywords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzzing::scratch_path(QStringLiteral("read_content.txt"));
    fuzzing::write_bytes(path, data, size);
    MultiPageKeywords keywords;  // empty for every input
    fuzzing::DiscardLog log;
    if (write_file_format_check(log, path, keywords)) {
        return 0;
    }
    const QByteArray passed = fuzzing::read_bytes(path);
    if (write_file_format_check(log, path, keywords) || fuzzing::read_bytes(path) != passed) {
        std::abort();
    }
    return 0;
}
