// The grid as tab-separated text: what "Open data base" shows, row by row.
#include "batch/batch_core.h"

#include <QFile>

namespace velmora::batch {

std::filesystem::path localPath(const QString &fileName)
{
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

void writeGridText(const TableStore &table, std::ostream &out)
{
    std::string line;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        line.clear();
        for (std::size_t c = 0; c < table.columnCount(); ++c) {
            if (c)
                line += '\t';
            const std::string_view cell = table.cell(c, r);
            const std::size_t start = line.size();
            line += cell;
            // A separator inside a cell would split it; it reads as a blank.
            for (std::size_t i = start; i < line.size(); ++i)
                if (line[i] == '\t' || line[i] == '\r' || line[i] == '\n')
                    line[i] = ' ';
        }
        line += '\n';
        out.write(line.data(), std::streamsize(line.size()));
    }
}

} // namespace velmora::batch
