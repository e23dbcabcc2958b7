// Reading with a query: fields by name, typed reads, parameters, navigation, bookmarks, locate.
#include "dataset_fixture.h"
#include "platform/dataset/exceptions.h"

#include <QSignalSpy>

using namespace vorna;
using dataset::DataSetError;
using dataset::Query;
using engine::Value;
using engine::ValueType;

// The fixture is used as it is; the cases below expect its rule query to show three rows, ids 1, 2
// and 3, with the third row NULL in UF, ALIQUOTA, INICIO and NOME.
class QueryReading : public vorna::testing::DatasetFixture {};

// Field names match whatever their case, so "Aliquota", "aliquota" and "ALIQUOTA" reach one
// column, and each typed read of a NULL gives an empty default: "" for text, 0 for numbers and an
// invalid QDateTime.
TEST_F(QueryReading, FieldsByNameWithTypedReadsAndNullDefaults) {
    auto q = ruleQuery();
    q->open();
    ASSERT_EQ(q->recordCount(), 3);
    EXPECT_EQ(q->fieldNames(), (QStringList{"ID", "NIVEL", "UF", "ALIQUOTA", "INICIO", "NOME"}));
    EXPECT_EQ(q->fieldByName("Aliquota").asFloat(), 18.5);
    EXPECT_EQ(q->fieldByName("aliquota").asString(), "18.5");
    EXPECT_EQ(q->fieldByName("NIVEL").asInteger(), 1);
    // A midnight date reads as text with no time, "01/01/2026"; the display test below shows a
    // date with a time of day keeping its time.
    EXPECT_EQ(q->fieldByName("inicio").asDateTime(), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(q->fieldByName("inicio").asString(), "01/01/2026");
    EXPECT_EQ(q->fieldByName("INICIO").dataType(), ValueType::DateTime);
    q->last();
    for (const char* name : {"UF", "ALIQUOTA", "INICIO", "NOME"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(q->fieldByName(name).isNull());
        EXPECT_EQ(q->fieldByName(name).asString(), "");
        EXPECT_EQ(q->fieldByName(name).asFloat(), 0.0);
        EXPECT_EQ(q->fieldByName(name).asInteger(), 0);
    }
    EXPECT_FALSE(q->fieldByName("INICIO").asDateTime().isValid());
    // The NULL keeps its column's type, so a later write or bind still knows it is a date.
    EXPECT_EQ(q->fieldByName("INICIO").value().type(), ValueType::DateTime); // a typed NULL
    // An unknown name gives -1 from fieldIndex but throws from fieldByName, so code that may meet
    // a missing column should ask fieldIndex first.
    EXPECT_EQ(q->fieldIndex("missing"), -1);
    EXPECT_THROW(q->fieldByName("missing"), DataSetError);
}

// Numbers show a comma before the decimals; with "#,0.0000" a dot also groups the thousands, so
// 1234.5 shows as "1.234,5000".
TEST_F(QueryReading, DisplayFormatsFollowTheBrazilianConventions) {
    host->execute("INSERT INTO VORNA_FIS.REGRA VALUES (4, 1, 'MG', 1234.5, "
                  "TO_DATE('02/03/2026 10:20:30','DD/MM/YYYY HH24:MI:SS'), 'x')");
    auto q = ruleQuery();
    q->open();
    q->last();
    // The format set through this field handle is also seen by displayTextAt, so it belongs to the
    // column rather than to the handle.
    auto aliquota = q->fieldByName("ALIQUOTA");
    EXPECT_EQ(aliquota.displayText(), "1234,5");
    aliquota.setDisplayFormat("#,0.0000");
    EXPECT_EQ(aliquota.displayText(), "1.234,5000");
    aliquota.setDisplayFormat("#,0.00");
    // displayTextAt takes a 0-based row and column: row 3 is id 4, column 3 is ALIQUOTA, and
    // "#,0.00" turns 1234.5 into "1.234,50" and 18.5 into "18,50".
    EXPECT_EQ(q->displayTextAt(3, 3), "1.234,50");
    EXPECT_EQ(q->displayTextAt(0, 3), "18,50");
    EXPECT_EQ(q->fieldByName("INICIO").displayText(), "02/03/2026 10:20:30");
    EXPECT_EQ(q->displayTextAt(2, 3), ""); // NULL
    EXPECT_EQ(q->displayTextAt(1, 5), "Regra dois");
    EXPECT_EQ(q->displayTextAt(2, 5), "");
    q->first();
    q->fieldByName("NOME").setAsString("Regra editada"); // the row being edited shows its edit
    EXPECT_EQ(q->displayTextAt(0, 5), "Regra editada");
}

// Names bind whatever their case, one setParam fills every occurrence of a name, and a parameter
// the statement lacks is ignored.
TEST_F(QueryReading, ParametersBindByNameOnceAndKeepTheirNullType) {
    Query q;
    q.setDatabaseName("DATA_BASE");
    // :nivel occurs twice; :unused is not in the statement and is not bound.
    q.setSql("select count(*) n from vorna_fis.regra\n"
             " where (nivel = :nivel or :nivel is null) and nvl(inicio, :dia) = :dia");
    q.setParam("NIVEL", Value(2));
    q.setParam("dia", Value::null(ValueType::DateTime));
    q.setParam("unused", Value("x"));
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 0); // nvl(NULL, NULL) = NULL is never true
    q.close();
    q.setParam("Dia", Value(engine::DateTime::fromParts(2026, 1, 1)));
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 2); // level 2, no start date
    q.close();
    // With the level NULL, ":nivel is null" admits every row, and all three pass the date test, so
    // the count is 3.
    q.setParam("nivel", Value::null(ValueType::Integer));
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 3);
    EXPECT_EQ(q.param("NIVEL").type(), ValueType::Integer);
    EXPECT_TRUE(q.param("nivel").isNull());

    // A parameter the statement uses but nobody set makes open throw and leaves the query closed.
    Query missing;
    missing.setDatabaseName("Data_Base");
    missing.setSql("select * from vorna_fis.regra where id = :id");
    EXPECT_THROW(missing.open(), DataSetError);
    EXPECT_FALSE(missing.isActive());
}

// Empty text binds as NULL, so ":uf is null" holds and the count is the single row whose UF is
// NULL.
TEST_F(QueryReading, EmptyTextBindsAsNull) {
    Query q;
    q.setDatabaseName("Data_Base");
    q.setSql("select count(*) n from vorna_fis.regra where uf is null and :uf is null");
    q.setParam("uf", Value(""));
    q.open();
    EXPECT_EQ(q.fieldByName("n").asInteger(), 1);
}

// rowsAffected reports the rows the update changed, here the two rows of level 2, and count
// confirms them in the table.
TEST_F(QueryReading, ExecSqlRunsBlocksAndReportsRowsAffected) {
    Query q;
    q.setDatabaseName("Data_Base");
    q.setSql("update vorna_fis.regra set nome = :nome where nivel = :nivel");
    q.setParam("nome", Value("novo"));
    q.setParam("nivel", Value(2));
    q.execSql();
    EXPECT_EQ(q.rowsAffected(), 2);
    EXPECT_EQ(count("nome = 'novo'"), 2);
}

// Aliases match whatever their case ("DATA_BASE", "Data_Base", "data_base" all work), but a name
// with no registered database makes open throw.
TEST_F(QueryReading, UnknownAliasRaises) {
    Query q;
    q.setDatabaseName("Outra_Base");
    q.setSql("select 1 from dual");
    EXPECT_THROW(q.open(), DataSetError);
}

TEST_F(QueryReading, NavigationWithEofBofAndRecordNumbers) {
    auto q = ruleQuery();
    q->open();
    // Right after open the first row is current and bof is already true; recNo counts from 1.
    EXPECT_TRUE(q->bof());
    EXPECT_EQ(q->recNo(), 1);
    std::vector<qint64> ids;
    for (q->first(); !q->eof(); q->next())
        ids.push_back(q->fieldByName("ID").asInteger());
    EXPECT_EQ(ids, (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(q->recNo(), 3); // next() at the last row sets eof without moving
    q->prior();
    EXPECT_EQ(q->recNo(), 2);
    q->setRecNo(1);
    // prior() at the first row sets bof without moving, just as next() at the last row sets eof.
    q->prior();
    EXPECT_TRUE(q->bof());
    EXPECT_EQ(q->recNo(), 1);
    q->setRecNo(99); // clamps to the last row
    EXPECT_EQ(q->recNo(), 3);
    // valueAt reads by 0-based row and column, whatever the current row: row 1 is id 2 and column
    // 2 is UF.
    EXPECT_EQ(q->valueAt(1, 2).toText(), "RJ");

    // An empty result still has the statement's six columns, but recNo is 0 and currentRow, which
    // counts from 0, is -1.
    Query empty;
    empty.setDatabaseName("Data_Base");
    empty.setSql("select * from vorna_fis.regra where id < 0");
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_EQ(empty.currentRow(), -1);
    EXPECT_EQ(empty.fieldCount(), 6);
}

TEST_F(QueryReading, LocateConvertsTheSearchedValueAndStaysPutWhenNotFound) {
    auto q = ruleQuery();
    q->open();
    struct Case {
        const char* field;
        Value value;
        int expectedRecNo; // 0: not found
    };
    // A NULL searched value finds the row whose NOME is NULL, the third; a date finds the first
    // row, the only one starting on 2026-01-01.
    const Case cases[] = {
        {"ID", Value(2.0), 2}, // a double key finds an integer column
        {"id", Value("3"), 3}, // text of a number
        {"UF", Value("RJ"), 2},
        {"UF", Value("rj"), 0}, // texts compare exactly
        {"NOME", Value::null(ValueType::Text), 3},
        {"INICIO", Value(engine::DateTime::fromParts(2026, 1, 1)), 1},
        {"ALIQUOTA", Value("abc"), 0}, // cannot be a number: no match, no error
        {"ID", Value(42), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value.toText());
        // Each case starts from row 2, so a miss shows as recNo staying at 2.
        q->setRecNo(2);
        const bool found = q->locate(c.field, c.value);
        EXPECT_EQ(found, c.expectedRecNo != 0);
        EXPECT_EQ(q->recNo(), c.expectedRecNo != 0 ? c.expectedRecNo : 2);
    }
}

TEST_F(QueryReading, BookmarksFollowTheRowAndFallBackOnThePositionAfterAReRead) {
    auto q = ruleQuery();
    q->setCachedUpdates(true);
    q->open();
    q->setRecNo(2);
    const Query::Bookmark mark = q->bookmark();
    // A bookmark is never 0; the last check shows 0 is never valid.
    ASSERT_NE(mark, 0u);
    q->first();
    q->insert(); // a new row before the bookmarked one moves it to position 3
    q->fieldByName("ID").setAsInteger(10);
    q->post();
    EXPECT_TRUE(q->bookmarkValid(mark));
    q->gotoBookmark(mark);
    EXPECT_EQ(q->fieldByName("ID").asInteger(), 2);
    EXPECT_EQ(q->recNo(), 3);

    // Deletes the bookmarked row (id 2), which is current after gotoBookmark.
    q->deleteRecord();
    EXPECT_FALSE(q->bookmarkValid(mark)); // its row is gone
    EXPECT_THROW(q->gotoBookmark(mark), DataSetError);

    // Drops the cached insert and delete, bringing back the three rows as read.
    q->cancelUpdates();
    q->setRecNo(3);
    const Query::Bookmark third = q->bookmark();
    q->close();
    EXPECT_FALSE(q->bookmarkValid(third));
    q->open();
    EXPECT_TRUE(q->bookmarkValid(third)); // same position in the new reading
    q->gotoBookmark(third);
    EXPECT_EQ(q->recNo(), 3);
    // Leaves only id 1, so after the re-read there is no third position for the bookmark to stand
    // for.
    host->execute("delete vorna_fis.regra where id >= 2");
    q->close();
    q->open();
    EXPECT_FALSE(q->bookmarkValid(third)); // the new reading has no third row
    EXPECT_FALSE(q->bookmarkValid(0));
}

// Opening and closing each send one reset and one state change; a move sends the new 0-based row,
// and closing sends -1.
TEST_F(QueryReading, SignalsTellWhatAGridMustFollow) {
    auto q = ruleQuery();
    QSignalSpy resets(q.get(), &Query::rowsReset);
    QSignalSpy states(q.get(), &Query::stateChanged);
    QSignalSpy moves(q.get(), &Query::currentRowChanged);
    q->open();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(states.count(), 1);
    // Drops the moves sent while opening, so only the next() is counted.
    moves.clear();
    q->next();
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.takeFirst().at(0).toInt(), 1);
    q->close();
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(states.count(), 2);
    EXPECT_EQ(moves.takeLast().at(0).toInt(), -1);
}

// The handler opens a second query on the same statement while the first is still opening; both
// read all three rows.
TEST_F(QueryReading, AnAfterOpenHandlerMayReadTheSameStatementAgain) {
    auto q = ruleQuery();
    auto twin = ruleQuery();
    int twinRows = -1;
    q->afterOpen = [&](Query&) {
        twin->open();
        twinRows = twin->recordCount();
    };
    q->open();
    EXPECT_EQ(twinRows, 3);
    EXPECT_EQ(q->recordCount(), 3);
}
