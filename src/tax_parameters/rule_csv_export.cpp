#include "tax_parameters/rule_csv_export.h"

#include <QByteArray>
#include <QSaveFile>

#include <stdexcept>

namespace vorna::tax {
namespace {

constexpr int kProgressEvery = 500;
constexpr qsizetype kFlushAt = 1 << 20;

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw std::runtime_error(
        QString("Não foi possível gravar o arquivo %1: %2").arg(path, reason).toStdString());
}

} // namespace

QString csvField(const QString& text) {
    const bool quote = text.contains(';') || text.contains('"') || text.contains('\n') ||
                       text.contains('\r') || (!text.isEmpty() && (text.front().isSpace() ||
                                                                   text.back().isSpace()));
    if (!quote)
        return text;
    QString escaped = text;
    escaped.replace('"', QStringLiteral("\"\""));
    return '"' + escaped + '"';
}

QString csvRecord(const QStringList& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            line += ';';
        line += csvField(fields[i]);
    }
    return line + QStringLiteral("\r\n");
}

ExportOutcome writeCsv(const QString& path, const CsvSource& source,
                       const ExportProgress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file.errorString());
    QByteArray buffer("\xEF\xBB\xBF");
    buffer += csvRecord(source.header).toUtf8();
    auto flush = [&] {
        if (file.write(buffer) != buffer.size())
            fail(path, file.errorString());
        buffer.clear();
    };
    for (int row = 0; row < source.rowCount; ++row) {
        if (progress && row % kProgressEvery == 0 && !progress(row, source.rowCount)) {
            file.cancelWriting();
            return ExportOutcome::Cancelled;
        }
        buffer += csvRecord(source.row(row)).toUtf8();
        if (buffer.size() >= kFlushAt)
            flush();
    }
    flush();
    if (progress && !progress(source.rowCount, source.rowCount)) {
        file.cancelWriting();
        return ExportOutcome::Cancelled;
    }
    if (!file.commit())
        fail(path, file.errorString());
    return ExportOutcome::Written;
}

} // namespace vorna::tax
