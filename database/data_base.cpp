// Opening a data base with the reader that the open dialog's filter selects.
#include "database/data_base.h"
#include "database/read_messages.h"

namespace velmora {

LoadedTable readDataBase(const std::filesystem::path &file, DataBaseKind kind, const ReadProgress &progress)
{
    switch (kind) {
    case DataBaseKind::Excel:
        return readExcel(file, progress);
    case DataBaseKind::Ksdb:
        return readKsdb(file, progress);
    case DataBaseKind::Txt:
        return readTxt(file, progress);
    case DataBaseKind::Csv:
        return readCsv(file, progress);
    }
    throw ReadError(Message(msg::UnknownKindOfDataBase, file.filename().string()));
}

} // namespace velmora
