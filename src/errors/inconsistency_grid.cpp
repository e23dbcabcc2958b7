/*
 * Builds the grid's columns from a fixed table of field, heading and pixel width, giving each a
 * centred heading and the report's value formatting.
 */
#include "errors/inconsistency_grid.h"

#include "platform/report/banded_report.h"

namespace vorna::errors {

QVector<ui::QueryModelColumn> inconsistencyColumns() {
    struct Shown {
        const char* field;
        const char* heading;
        int width; // pixels; 0: the rest of the grid
    };
    // The order here is the grid's column order; DESCRICAO comes last with width 0, so the
    // stretched last section gives it the rest of the grid.
    static const Shown shown[] = {
        {"CODIGO_EMPRESA", "Empresa", 76},
        {"DATA", "Data", 74},
        {"CHAVE", "Chave", 69},
        {"ESPECIE", "Espécie", 126},
        {"DOCUMENTO", "Documento", 146},
        {"DESCRICAO", "Descrição", 0},
    };
    QVector<ui::QueryModelColumn> columns;
    for (const Shown& s : shown) {
        ui::QueryModelColumn column;
        column.fieldName = QString::fromLatin1(s.field);
        // Headings are read as UTF-8 because some carry accents.
        column.caption = QString::fromUtf8(s.heading);
        column.captionAlignment = Qt::AlignCenter;
        column.width = s.width;
        column.format = &report::BandedReport::valueText;
        columns.append(column);
    }
    columns.front().alignment = Qt::AlignRight | Qt::AlignVCenter; // the company code
    return columns;
}

} // namespace vorna::errors
