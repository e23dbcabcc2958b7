// Packed rows: every kind of value survives packing, and a large reading stays close to the
// size of its data.
#include "dataset_fixture.h"
#include "platform/dataset/packed_row.h"

#include <chrono>
#include <iostream>

using namespace vorna;
using dataset::PackedRow;
using engine::DateTime;
using engine::Value;
using engine::ValueType;

// Each cell comes back equal, with the same NULL flag and type: an integer of magnitude 2^53 + 1,
// which a pass through a double would change, the double 0.1 + 0.2 bit for bit, empty text as
// opposed to NULL, and NULLs that keep their type.
TEST(PackedRow, EveryKindOfValueRoundTrips) {
    const std::vector<Value> cells = {
        Value(std::int64_t{-9007199254740993}),
        Value(0.1 + 0.2),
        Value(""),
        Value("São Paulo"),
        Value(DateTime::fromParts(2026, 12, 31, 23, 59, 59)),
        Value::null(ValueType::DateTime),
        Value::null(ValueType::Float),
        Value(),
        Value(std::string(70000, 'x')), // beyond 16-bit offsets
        Value(42),
    };
    const PackedRow row = PackedRow::pack(cells);
    ASSERT_EQ(row.columnCount(), static_cast<int>(cells.size()));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row.value(static_cast<int>(i)), cells[i]);
        EXPECT_EQ(row.isNull(static_cast<int>(i)), cells[i].isNull());
        EXPECT_EQ(row.type(static_cast<int>(i)), cells[i].type());
    }
    // textView looks at a text cell as stored; a cell that is not text, or is NULL, gives an empty
    // view.
    EXPECT_EQ(row.textView(3), "São Paulo");
    EXPECT_EQ(row.textView(8).size(), 70000u);
    EXPECT_TRUE(row.textView(0).empty()); // not a text
    EXPECT_TRUE(row.textView(7).empty()); // NULL
    // A copy unpacks to the same cells and reports the same byteSize.
    const PackedRow copy = row;
    EXPECT_EQ(copy.unpack(), cells);
    EXPECT_EQ(copy.byteSize(), row.byteSize());
    // A default-constructed row holds no cells.
    EXPECT_TRUE(PackedRow().empty());
}

class LargeReading : public vorna::testing::DatasetFixture {};

// A reading shaped like the rule grid: numbers, dates, short codes, descriptions and NULLs.
TEST_F(LargeReading, HundredThousandRowsStayWithinTwiceTheirData) {
    constexpr int kRows = 100000;
    // Fifteen columns mix numbers, dates, short and long texts, as the rule grid does.
    host->execute("CREATE TABLE VORNA_FIS.GRANDE (ID NUMBER, NIVEL INTEGER, UF VARCHAR2(2), "
                  "MUNICIPIO NUMBER, CNAE NUMBER, DESCRICAO VARCHAR2(200), A1 NUMBER, A2 NUMBER, "
                  "A3 NUMBER, A4 NUMBER, INICIO DATE, FIM DATE, USUARIO VARCHAR2(30), "
                  "CRIACAO DATE, CST VARCHAR2(3))");
    host->begin();
    for (int i = 0; i < kRows; ++i) {
        host->execute(
            "insert into vorna_fis.grande values (:id, :nivel, :uf, :mun, :cnae, :descricao, "
            ":a1, :a2, :a3, :a4, :inicio, :fim, :usuario, :criacao, :cst)",
            {{"id", Value(i)},
             {"nivel", Value(i % 6 + 1)},
             {"uf", Value(i % 3 ? "SP" : "")},
             {"mun", i % 2 ? Value(3550308) : Value::null(ValueType::Float)},
             {"cnae", Value(4711302)},
             {"descricao", Value("Comércio varejista de mercadorias em geral, com predominância "
                                 "de produtos alimentícios - " +
                                 std::to_string(i))},
             {"a1", Value(17.5)},
             {"a2", Value(2.25)},
             {"a3", Value(19.75)},
             {"a4", Value(0.0)},
             {"inicio", Value(DateTime::fromParts(2026, 1, 1))},
             {"fim", Value::null(ValueType::DateTime)},
             {"usuario", Value("VORNA_TESTE")},
             {"criacao", Value(DateTime::fromParts(2025, 10, 1, 8, 30, 0))},
             {"cst", Value("000")}});
    }
    host->commit();

    dataset::Query q;
    q.setDatabaseName("Data_Base");
    q.setSql("select * from vorna_fis.grande order by id desc");
    // Only the open is timed, and the time is printed, not checked.
    const auto start = std::chrono::steady_clock::now();
    q.open();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Asking for the count reads every row, so memoryUsage below covers all 100000.
    ASSERT_EQ(q.recordCount(), kRows);

    // Row 1, for example, adds 8 for each of its non-NULL numbers and dates, plus 2 for "SP", 11
    // for "VORNA_TESTE", 3 for "000" and the bytes of its description.
    std::size_t raw = 0; // 8 bytes per number or date, the bytes of each text
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < q.fieldCount(); ++column) {
            const Value v = q.valueAt(row, column);
            if (!v.isNull())
                raw += v.type() == ValueType::Text ? v.toText().size() : 8;
        }
    const std::size_t held = q.memoryUsage();
    std::cout << "rows " << kRows << ", data " << raw / 1024 << " KiB, held " << held / 1024
              << " KiB (" << static_cast<double>(held) / static_cast<double>(raw) << "x), open "
              << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms\n";
    // Everything the query holds, overhead included, may be at most twice the raw data.
    EXPECT_LE(held, 2 * raw);
    // The order is by id descending, so the first row is id 99999.
    EXPECT_EQ(q.fieldByName("ID").asInteger(), kRows - 1);
}
