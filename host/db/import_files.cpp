/*
 * Reads one official reference file and recognises which table it holds from its content, not its
 * name. It then validates the content and turns it into OfficialTable rows ready for comparison.
 * readOfficialFile loads the bytes and branches to JSON or to the tab-separated municipality list;
 * jsonFile tells the JSON kinds apart by the keys of the first element. Each kind is checked in
 * full by its check function before the row readers parse it, so those readers only see content
 * that passed the checks. Every problem is raised through Problem as an ImportError naming the
 * file, and the first problem stops the read.
 */
#include "import_files.h"

#include "reference_files.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <set>

namespace vorna::hostdb::import {
namespace {

using engine::DateTime;
using engine::Value;
using engine::ValueType;

// Collects what is wrong with one file; the message names the file first.
class Problem {
public:
    explicit Problem(std::string path) : path_(std::move(path)) {}
    // Prefixes the message with the file path, so every error identifies its file.
    [[noreturn]] void raise(const QString& what) const {
        throw ImportError("Arquivo " + path_ + ": " + what.toStdString());
    }
    [[noreturn]] void raiseAt(const char* unit, qsizetype index, const QString& what) const {
        // Positions are shown counting from 1: index 0 of unit "CST" reads "CST 1: …".
        raise(QStringLiteral("%1 %2: %3").arg(QString::fromUtf8(unit)).arg(index + 1).arg(what));
    }

private:
    std::string path_;
};

QByteArray readContent(const std::string& path, const Problem& problem) {
    const QString name = QString::fromStdString(path);
    QFileInfo info(name);
    if (!info.exists())
        problem.raise(QStringLiteral("o arquivo não existe."));
    if (info.isDir())
        problem.raise(QStringLiteral("é uma pasta, não um arquivo."));
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        problem.raise(
            QStringLiteral("não foi possível ler o arquivo (sem permissão de leitura?)."));
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        problem.raise(QStringLiteral("a leitura do arquivo falhou."));
    // Dropped so that the first-character test in readOfficialFile and the JSON parser both see
    // the content itself.
    if (content.startsWith("\xEF\xBB\xBF")) // the byte-order mark some exports begin with
        content.remove(0, 3);
    // Checked after trimming, so a whitespace-only file counts as empty; this also guarantees that
    // readOfficialFile finds a first character.
    if (content.trimmed().isEmpty())
        problem.raise(QStringLiteral("o arquivo está vazio."));
    return content;
}

bool isDigits(const QString& text, qsizetype length) {
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // Both the exact length and the all-digit pattern must hold: for length 3, "012" passes while
    // "12" and "0a2" fail.
    return text.size() == length && digits.match(text).hasMatch();
}

QString quoted(const QString& text) {
    return QStringLiteral("\"%1\"").arg(text);
}

// A text field that must be there and hold something.
QString requiredText(const QJsonObject& object, const char* key, const Problem& problem,
                     const char* unit, qsizetype index) {
    const QJsonValue value = object.value(QString::fromUtf8(key));
    if (!value.isString() || value.toString().trimmed().isEmpty())
        problem.raiseAt(
            unit, index,
            QStringLiteral("o campo %1 falta ou está vazio.").arg(QString::fromUtf8(key)));
    // Returned trimmed, so callers compare and store codes without surrounding spaces.
    return value.toString().trimmed();
}

// A number that may be missing or null, else must be a number within its bounds.
void checkNumber(const QJsonObject& object, const char* key, double low, double high,
                 const Problem& problem, const char* unit, qsizetype index) {
    const QJsonValue value = object.value(QString::fromUtf8(key));
    if (value.isUndefined() || value.isNull())
        return;
    // A present value of another JSON type, including a string such as "5", is refused like an
    // out-of-range number; both bounds are inclusive.
    if (!value.isDouble() || value.toDouble() < low || value.toDouble() > high)
        problem.raiseAt(unit, index,
                        QStringLiteral("o campo %1 deve ser um número de %2 a %3.")
                            .arg(QString::fromUtf8(key))
                            .arg(low)
                            .arg(high));
}

// "2025-09-30T15:52:36.277", "2026-01-01T00:00:00", "2026-01-01" or nothing.
void checkIsoDate(const QJsonObject& object, const char* key, const Problem& problem,
                  const char* unit, qsizetype index) {
    const QJsonValue value = object.value(QString::fromUtf8(key));
    if (value.isUndefined() || value.isNull())
        return;
    const QString text = value.toString().trimmed();
    // An empty string counts as no date, while a non-string value falls through and is refused
    // below.
    if (text.isEmpty() && value.isString())
        return;
    // The first 10 characters must form a real date. Anything longer must have at least 19
    // characters whose first 19 parse as a DateTime, so "2026-01-01" passes and "2026-01-01T10"
    // fails.
    const bool dateOk = text.size() >= 10 &&
                        QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).isValid();
    const bool timeOk =
        text.size() == 10 || (text.size() >= 19 && DateTime::parse(text.left(19).toStdString()));
    if (!value.isString() || !dateOk || !timeOk)
        problem.raiseAt(unit, index,
                        QStringLiteral("data inválida no campo %1: %2")
                            .arg(QString::fromUtf8(key), quoted(text)));
}

// "dd/mm/yyyy"; 31/12/9999 is the open end.
void checkBrazilianDate(const QJsonObject& object, const char* key, const Problem& problem,
                        const char* unit, qsizetype index) {
    const QJsonValue value = object.value(QString::fromUtf8(key));
    if (value.isUndefined() || value.isNull())
        return;
    const QString text = value.toString().trimmed();
    // An empty string is treated like a missing key. A non-string value, such as a number, falls
    // through and is refused.
    if (value.isString() && (text.isEmpty() || text == QStringLiteral("31/12/9999")))
        return;
    if (!value.isString() || !QDate::fromString(text, QStringLiteral("dd/MM/yyyy")).isValid())
        problem.raiseAt(unit, index,
                        QStringLiteral("data inválida no campo %1: %2 (esperado dd/mm/aaaa)")
                            .arg(QString::fromUtf8(key), quoted(text)));
}

QJsonObject objectAt(const QJsonArray& array, qsizetype index, const Problem& problem,
                     const char* unit) {
    if (!array.at(index).isObject())
        problem.raiseAt(unit, index, QStringLiteral("esperado um objeto JSON."));
    return array.at(index).toObject();
}

void checkCstTable(const QJsonArray& csts, const Problem& problem) {
    // Both sets span the whole file, so a cClassTrib code must be unique across all CSTs, not only
    // within its own CST.
    std::set<QString> cstCodes, classCodes;
    for (qsizetype i = 0; i < csts.size(); ++i) {
        const QJsonObject cst = objectAt(csts, i, problem, "CST");
        const QString code = requiredText(cst, "Cst", problem, "CST", i);
        if (!isDigits(code, 3))
            problem.raiseAt("CST", i,
                            QStringLiteral("o código %1 não tem 3 dígitos.").arg(quoted(code)));
        if (!cstCodes.insert(code).second)
            problem.raiseAt("CST", i,
                            QStringLiteral("o CST %1 aparece mais de uma vez.").arg(code));
        requiredText(cst, "NomeCst", problem, "CST", i);
        checkIsoDate(cst, "DthIniVig", problem, "CST", i);
        checkIsoDate(cst, "DthFimVig", problem, "CST", i);
        const QJsonValue list = cst.value(QStringLiteral("ClassificacoesTributarias"));
        // A missing key is neither an array nor null, so it is refused; only an explicit null or
        // an array passes.
        if (!list.isArray() && !list.isNull())
            problem.raiseAt("CST", i,
                            QStringLiteral("ClassificacoesTributarias deve ser uma lista."));
        // A null list gives an empty array, so a CST with no classifications passes.
        const QJsonArray classes = list.toArray();
        for (qsizetype j = 0; j < classes.size(); ++j) {
            const QString unit = QStringLiteral("CST %1, cClassTrib").arg(code);
            // The UTF-8 bytes are kept in a local, so the const char* handed to the checks stays
            // valid for this iteration.
            const QByteArray unitText = unit.toUtf8();
            const QJsonObject row = objectAt(classes, j, problem, unitText.constData());
            const QString classCode =
                requiredText(row, "CodClassTrib", problem, unitText.constData(), j);
            if (!isDigits(classCode, 6))
                problem.raiseAt(
                    unitText.constData(), j,
                    QStringLiteral("o código %1 não tem 6 dígitos.").arg(quoted(classCode)));
            if (!classCodes.insert(classCode).second)
                problem.raiseAt(
                    unitText.constData(), j,
                    QStringLiteral("o cClassTrib %1 aparece mais de uma vez.").arg(classCode));
            const QJsonValue parent = row.value(QStringLiteral("Cst"));
            // The back-reference is optional; it is refused only when it is a string naming a
            // different CST from the enclosing one.
            if (parent.isString() && parent.toString().trimmed() != code)
                problem.raiseAt(unitText.constData(), j,
                                QStringLiteral("o cClassTrib %1 diz pertencer ao CST %2.")
                                    .arg(classCode, parent.toString().trimmed()));
            requiredText(row, "NomeClassTrib", problem, unitText.constData(), j);
            checkNumber(row, "PercRedIbs", 0, 100, problem, unitText.constData(), j);
            checkNumber(row, "PercRedCbs", 0, 100, problem, unitText.constData(), j);
            checkNumber(row, "TipoAliq", 0, 99, problem, unitText.constData(), j);
            checkIsoDate(row, "DthIniVig", problem, unitText.constData(), j);
            checkIsoDate(row, "DthFimVig", problem, unitText.constData(), j);
        }
    }
}

void checkNcmTable(const QJsonArray& entries, const Problem& problem) {
    // Accepts every level of the hierarchy, such as "01", "0101", "01.01", "0101.10" and
    // "0101.10.00". Only full items in NNNN.NN.NN form are checked for duplicates and counted.
    static const QRegularExpression shape(
        QStringLiteral("^\\d{2}(\\.?\\d{2})?(\\.\\d{1,2})?(\\.\\d{1,2})?$"));
    static const QRegularExpression item(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}$"));
    std::set<QString> items;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = objectAt(entries, i, problem, "item");
        const QString code = requiredText(entry, "Codigo", problem, "item", i);
        if (!shape.match(code).hasMatch())
            problem.raiseAt("item", i,
                            QStringLiteral("código NCM mal formado: %1").arg(quoted(code)));
        if (!entry.value(QStringLiteral("Descricao")).isString())
            problem.raiseAt("item", i, QStringLiteral("o campo Descricao falta."));
        checkBrazilianDate(entry, "Data_Inicio", problem, "item", i);
        checkBrazilianDate(entry, "Data_Fim", problem, "item", i);
        if (item.match(code).hasMatch() && !items.insert(code).second)
            problem.raiseAt("item", i,
                            QStringLiteral("o código %1 aparece mais de uma vez.").arg(code));
    }
    // A file whose entries are all chapters or headings is refused, even when each entry is well
    // formed.
    if (items.empty())
        problem.raise(QStringLiteral("a tabela NCM não tem nenhum item de 8 dígitos."));
}

void checkNbsTable(const QJsonArray& entries, const Problem& problem) {
    // Codes of other shapes pass; they are just not counted. At least one code must have the item
    // form, such as "1.0101.11.00".
    static const QRegularExpression item(QStringLiteral("^\\d\\.\\d{4}\\.\\d{2}\\.\\d{2}$"));
    int items = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = objectAt(entries, i, problem, "item");
        const QString code = requiredText(entry, "NBS", problem, "item", i);
        if (!entry.value(QStringLiteral("DESCRIÇÃO")).isString())
            problem.raiseAt("item", i, QStringLiteral("o campo DESCRIÇÃO falta."));
        if (item.match(code).hasMatch())
            ++items;
    }
    if (items == 0)
        problem.raise(QStringLiteral("a tabela NBS não tem nenhum item no formato N.NNNN.NN.NN."));
}

void checkCnaeTable(const QJsonArray& entries, const Problem& problem) {
    static const QRegularExpression formatted(QStringLiteral("^\\d{4}-\\d/\\d{2}$"));
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    std::set<QString> ids;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = objectAt(entries, i, problem, "item");
        const QString id = requiredText(entry, "id", problem, "item", i);
        const QString code = requiredText(entry, "f", problem, "item", i);
        requiredText(entry, "d", problem, "item", i);
        if (!isDigits(id, 7))
            problem.raiseAt("item", i,
                            QStringLiteral("o id %1 não tem 7 dígitos.").arg(quoted(id)));
        // The formatted code, stripped of non-digits, must equal the id: id "0111301" needs code
        // "0111-3/01".
        if (!formatted.match(code).hasMatch() || QString(code).remove(nonDigit) != id)
            problem.raiseAt("item", i,
                            QStringLiteral("o código %1 não está no formato NNNN-N/NN do id %2.")
                                .arg(quoted(code), id));
        if (!ids.insert(id).second)
            problem.raiseAt("item", i,
                            QStringLiteral("o CNAE %1 aparece mais de uma vez.").arg(code));
    }
}

// UF code, UF name, municipal suffix, name; tab-separated, no header.
void checkMunicipalities(const QByteArray& content, const Problem& problem) {
    // A stateful decoder is used so that invalid UTF-8 is detected and the file refused, rather
    // than read with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(content);
    if (decoder.hasError())
        problem.raise(QStringLiteral("o arquivo não está em UTF-8."));
    const QStringList lines = text.split(QLatin1Char('\n'));
    int municipalities = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Carriage returns are removed, so files with CRLF line ends read the same as LF files.
        const QString line = QString(lines[i]).remove(QLatin1Char('\r'));
        // Blank lines are skipped, including the empty piece after a final newline.
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 4)
            problem.raiseAt("linha", i,
                            QStringLiteral("esperados 4 campos separados por tabulação "
                                           "(código da UF, nome da UF, código do município, "
                                           "nome), encontrados %1.")
                                .arg(fields.size()));
        const QString uf = fields[0].trimmed(), suffix = fields[2].trimmed();
        // The UF code must be exactly two digits and also a value that knownStateCode accepts.
        if (!isDigits(uf, 2) || !knownStateCode(uf.toInt()))
            problem.raiseAt("linha", i,
                            QStringLiteral("código de UF desconhecido: %1").arg(quoted(uf)));
        if (!isDigits(suffix, 5))
            problem.raiseAt(
                "linha", i,
                QStringLiteral("o código do município %1 não tem 5 dígitos.").arg(quoted(suffix)));
        if (fields[1].trimmed().isEmpty() || fields[3].trimmed().isEmpty())
            problem.raiseAt("linha", i, QStringLiteral("falta o nome da UF ou do município."));
        ++municipalities;
    }
    if (municipalities == 0)
        problem.raise(QStringLiteral("nenhum município encontrado."));
}

Value textOrNull(const std::string& text) {
    // Empty text is stored as a typed NULL, in line with sameValue treating empty text and NULL as
    // equal.
    return text.empty() ? Value::null(ValueType::Text) : Value(text);
}

Value dateOrNull(const std::optional<std::string>& text) {
    if (!text)
        return Value::null(ValueType::DateTime);
    const auto parsed = DateTime::parse(*text);
    // A date string that fails to parse also becomes NULL, the same as an absent date.
    return parsed ? Value(*parsed) : Value::null(ValueType::DateTime);
}

// Fills the last field of municipality and CNAE rows, for which their files give no date.
const Value kNoDate = Value::null(ValueType::DateTime);

OfficialTable classificationTable(const TableShape& shape,
                                  const std::vector<ClassificationRow>& rows, bool goods) {
    OfficialTable table{&shape, {}};
    // The row's code is the NCM or the NBS code, depending on `goods`. Its fields, in the shape's
    // order, are the dotted code, the description and the two validity dates.
    for (const ClassificationRow& row : rows)
        table.rows.push_back({goods ? row.ncm : row.nbs,
                              {Value(row.dottedCode), textOrNull(row.description),
                               dateOrNull(row.validFrom), dateOrNull(row.validTo)}});
    return table;
}

OfficialFile cstFile(const QJsonDocument& document, const Problem& problem) {
    checkCstTable(document.array(), problem);
    const CstTable cst = cstTableRows(document);
    OfficialTable csts{&cstShape(), {}}, classes{&cClassTribShape(), {}};
    // The third CST field is 0 when the row has an end date and 1 when it has none.
    for (const CstRow& row : cst.csts)
        csts.rows.push_back({row.code,
                             {Value(row.name), Value(row.monophasic ? 1 : 0),
                              Value(row.validTo ? 0 : 1), Value(row.baseReduction ? "S" : "N"),
                              dateOrNull(row.validFrom), dateOrNull(row.validTo)}});
    for (const CClassTribRow& row : cst.classes)
        classes.rows.push_back(
            {row.code,
             {Value(row.name), textOrNull(row.shortName), Value(row.cst), Value(row.ibsReduction),
              Value(row.cbsReduction), Value(row.baseReduction ? "S" : "N"), Value(row.rateKind),
              dateOrNull(row.validFrom), dateOrNull(row.validTo), textOrNull(row.legislationUrl)}});
    // The CSTs first: their cClassTribs point at them.
    return {{}, "cClassTrib/CST", {std::move(csts), std::move(classes)}};
}

OfficialFile municipalityFile(const QByteArray& content, const std::string& path,
                              const Problem& problem) {
    checkMunicipalities(content, problem);
    OfficialTable states{&stateShape(), {}}, municipalities{&municipalityShape(), {}};
    // States and municipalities are both read from the same content, and the states table comes
    // first in the result.
    for (const StateRow& row : stateRows(content, path))
        states.rows.push_back({row.uf, {Value(row.name), Value(row.ibgeCode)}});
    for (const MunicipalityRow& row : municipalityRows(content, path))
        municipalities.rows.push_back(
            {std::to_string(row.ibgeCode), {Value(row.name), Value(row.uf), kNoDate}});
    return {{}, "Municípios IBGE", {std::move(states), std::move(municipalities)}};
}

bool firstObjectHas(const QJsonArray& array, const char* key) {
    return !array.isEmpty() && array.first().isObject() &&
           array.first().toObject().contains(QString::fromUtf8(key));
}

const QString kUnknown = QStringLiteral(
    "conteúdo não reconhecido: não é uma tabela cClassTrib/CST (JSON do portal SVRS), NCM "
    "(JSON do Siscomex), NBS, CNAE nem a lista de municípios do IBGE.");

OfficialFile jsonFile(const QJsonDocument& document, const Problem& problem) {
    if (document.isObject()) {
        // A JSON object is accepted only as NCM, with its entries under "Nomenclaturas"; any other
        // object is refused as unknown.
        const QJsonValue list = document.object().value(QStringLiteral("Nomenclaturas"));
        if (!list.isArray())
            problem.raise(kUnknown);
        checkNcmTable(list.toArray(), problem);
        return {{}, "NCM", {classificationTable(ncmShape(), ncmRows(document), true)}};
    }
    const QJsonArray array = document.array();
    if (array.isEmpty())
        problem.raise(QStringLiteral("a lista JSON está vazia."));
    // The kind is decided by the first element alone; the chosen check then validates every
    // element.
    if (firstObjectHas(array, "ClassificacoesTributarias") || firstObjectHas(array, "NomeCst"))
        return cstFile(document, problem);
    if (firstObjectHas(array, "NBS")) {
        checkNbsTable(array, problem);
        return {{}, "NBS", {classificationTable(nbsShape(), nbsRows(document), false)}};
    }
    // CNAE needs both "id" and "f" in the first element, so a list with only one of them falls
    // through to unknown.
    if (firstObjectHas(array, "id") && firstObjectHas(array, "f")) {
        checkCnaeTable(array, problem);
        OfficialTable table{&cnaeShape(), {}};
        for (const CnaeRow& row : cnaeRows(document))
            table.rows.push_back(
                {row.formatted,
                 {Value(row.title), textOrNull(row.section), textOrNull(row.division), kNoDate}});
        return {{}, "CNAE", {std::move(table)}};
    }
    // raise is [[noreturn]], so no return statement is needed after it.
    problem.raise(kUnknown);
}

} // namespace

OfficialFile readOfficialFile(const std::string& path) {
    const Problem problem(path);
    const QByteArray content = readContent(path, problem);
    // readContent has already refused a blank file, so the trimmed content always has a first
    // character here.
    const char first = content.trimmed().front();
    OfficialFile file;
    if (first == '[' || first == '{') {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(content, &error);
        // error.offset is the position in the content where parsing failed.
        if (document.isNull())
            problem.raise(QStringLiteral("JSON inválido perto do caractere %1 (arquivo "
                                         "incompleto ou corrompido?).")
                              .arg(error.offset));
        file = jsonFile(document, problem);
    } else if (content.contains('\t')) {
        // Content that starts with neither bracket but contains a tab is taken to be the
        // municipality list.
        file = municipalityFile(content, path, problem);
    } else {
        problem.raise(kUnknown);
    }
    // Set last, because the per-kind functions build the file with an empty path.
    file.path = path;
    return file;
}

} // namespace vorna::hostdb::import
