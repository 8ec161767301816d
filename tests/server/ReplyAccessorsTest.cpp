/*
 * Checks the functions that read entries out of a Value: by exact key, by key without regard to
 * case and by array index, together with the predicates that say whether a value can be read as a
 * number. Larger tests are tables, where a row pairs an input with the expected answers and one
 * loop makes the calls. An absent entry, a null, an index past the end or a receiver of the wrong
 * kind is expected to give nil, or 0 from intForKey. The tests share no state, and comparisons
 * where the kind matters go through expectSameValue.
 */
#include <gtest/gtest.h>

#include "Classes/values/NSArrayHovra.h"
#include "Classes/values/NSDictionaryHovra.h"

namespace hv {
namespace {

// Same kind and equal, so a number answered for a string (or the reverse) fails.
void expectSameValue(const Value& actual, const Value& expected, const std::string& where) {
    // Both checks are non-fatal, so one wrong accessor does not hide the results of the others;
    // `where` tells which key and accessor failed.
    EXPECT_EQ(actual.kind(), expected.kind()) << where << ": got " << actual.description();
    EXPECT_TRUE(actual.isEqual(expected)) << where << ": got " << actual.description() << ", want "
                                          << expected.description();
}

TEST(ReplyAccessorsTest, EveryAccessorOnEveryKindOfValue) {
    Value inner = Value::dictionary({{"x", 1}});
    Value list = Value::array({1, 2});
    // The two odd texts test number parsing: "42abc" has digits before letters, and " -7" has a
    // space before the sign.
    Value reply = Value::dictionary({{"text", "42abc"},
                                     {"word", "abc"},
                                     {"seven", " -7"},
                                     {"int", 5},
                                     {"real", 2.75},
                                     {"flag", Value::boolean(true)},
                                     {"null", Value::null()},
                                     {"dict", inner},
                                     {"list", list}});
    // An empty Value stands for "no answer" and differs from Value::null(), an entry that is
    // present but null. The accessors called in this test give nil for both, as the "null" and
    // "missing" rows show.
    const Value nil;
    // One column for each accessor, in the order the loop below calls them. A new column needs a
    // value in each row and a call in the loop.
    struct Row {
        const char* key;
        Value nonNull, string, num, intNum;
        int intResult;
        Value numerical, dictionary, array;
    };
    // For "text", numForKey gives nil because the entry is no number, intNumForKey reads the
    // leading 42, and numericalForKey hands the text back unchanged. A text without digits, "abc",
    // reads as 0 and not nil. For 2.75, intNumForKey keeps the fraction and intForKey cuts it to
    // 2. A container still has a string, its description, but no number.
    const Row rows[] = {
        {"text", "42abc", "42abc", nil, 42, 42, "42abc", nil, nil},
        {"word", "abc", "abc", nil, 0, 0, "abc", nil, nil},
        {"seven", " -7", " -7", nil, -7, -7, " -7", nil, nil},
        {"int", 5, "5", 5, 5, 5, 5, nil, nil},
        {"real", 2.75, "2.75", 2.75, 2.75, 2, 2.75, nil, nil},
        {"flag", Value::boolean(true), "1", Value::boolean(true), Value::boolean(true), 1, Value::boolean(true), nil,
         nil},
        {"null", nil, nil, nil, nil, 0, nil, nil, nil},
        {"missing", nil, nil, nil, nil, 0, nil, nil, nil},
        {"dict", inner, inner.description(), nil, nil, 0, nil, inner, nil},
        {"list", list, list.description(), nil, nil, 0, nil, nil, list},
    };
    for (const Row& row : rows) {
        std::string key = row.key;
        expectSameValue(nonNullObjextForKey(reply, row.key), row.nonNull, key + " nonNullObjextForKey");
        expectSameValue(stringForKey(reply, row.key), row.string, key + " stringForKey");
        expectSameValue(numForKey(reply, row.key), row.num, key + " numForKey");
        expectSameValue(intNumForKey(reply, row.key), row.intNum, key + " intNumForKey");
        EXPECT_EQ(intForKey(reply, row.key), row.intResult) << key << " intForKey";
        expectSameValue(numericalForKey(reply, row.key), row.numerical, key + " numericalForKey");
        expectSameValue(dictionaryForKey(reply, row.key), row.dictionary, key + " dictionaryForKey");
        expectSameValue(arrayForKey(reply, row.key), row.array, key + " arrayForKey");
    }
    // Containers come back shared, so a holder's change reaches the reply.
    EXPECT_TRUE(dictionaryForKey(reply, "dict").isIdenticalTo(inner));
    EXPECT_TRUE(arrayForKey(reply, "list").isIdenticalTo(list));
}

// isNumberOrDecimalText wants the whole text to be a decimal: an optional sign, digits and at most
// one point, with at least one digit. So "7." and ".5" pass, while "." and "-" do not, nor do
// spaces or an exponent as in "1e3". answersIntValue asks for much less: here it holds for numbers
// and texts alike, even the empty one, and fails for nil, null, containers and data.
TEST(ReplyAccessorsTest, DecimalTextIsStricterThanAnsweringIntValue) {
    struct Row {
        Value value;
        bool numberOrDecimalText, answersInt;
    };
    const Row rows[] = {
        {5, true, true},
        {-2.5, true, true},
        {Value::boolean(false), true, true},
        {"42", true, true},
        {"-7", true, true},
        {"+3.25", true, true},
        {"7.", true, true},
        {".5", true, true},
        {"", false, true},
        {"-", false, true},
        {".", false, true},
        {"1.2.3", false, true},
        {" 3", false, true},
        {"3 ", false, true},
        {"12abc", false, true},
        {"1e3", false, true},
        {"abc", false, true},
        {Value(), false, false},
        {Value::null(), false, false},
        {Value::array({1}), false, false},
        {Value::dictionary({{"n", 1}}), false, false},
        {Value::data(std::vector<uint8_t>{'1'}), false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isNumberOrDecimalText(row.value), row.numberOrDecimalText) << row.value.description();
        EXPECT_EQ(answersIntValue(row.value), row.answersInt) << row.value.description();
    }
}

TEST(ReplyAccessorsTest, ReceiversThatAreNotDictionariesAnswerNothing) {
    // The array and the text both contain the very word used as the key, so a lookup that searched
    // the receiver's contents would show up here.
    for (const Value& receiver : {Value(), Value::null(), Value::array({"text"}), Value("text"), Value(3)}) {
        EXPECT_TRUE(nonNullObjextForKey(receiver, "text").isNil()) << receiver.description();
        EXPECT_TRUE(stringForKey(receiver, "text").isNil()) << receiver.description();
        EXPECT_EQ(intForKey(receiver, "text"), 0) << receiver.description();
        EXPECT_TRUE(objectForCaseInsensitiveKey(receiver, "TEXT").isNil()) << receiver.description();
        EXPECT_TRUE(stringForCaseInsensitiveKey(receiver, Value(1)).isNil()) << receiver.description();
    }
}

// The text "3" and the number 3 are two separate keys in one dictionary, and neither is converted
// to find the other.
TEST(ReplyAccessorsTest, KeysThatAreNotStringsAreLookedUpAsTheyAre) {
    Value reply = Value::dictionary({{"3", "text three"}, {Value(3), "number three"}, {Value(4), Value::null()}});
    EXPECT_EQ(stringForKey(reply, Value(3)).str(), "number three");
    EXPECT_EQ(stringForKey(reply, Value("3")).str(), "text three");
    EXPECT_EQ(stringForKey(reply, std::string("3")).str(), "text three");
    // A key that is not a string has no case to ignore, so the case-insensitive lookup finds it by
    // equality. The plain variant returns a stored null as it is; the nonNull and string variants
    // below turn it into nil.
    EXPECT_EQ(objectForCaseInsensitiveKey(reply, Value(3)).str(), "number three");
    EXPECT_TRUE(objectForCaseInsensitiveKey(reply, Value(4)).isNull());
    EXPECT_TRUE(nonNullObjextForCaseInsensitiveKey(reply, Value(4)).isNil());
    EXPECT_TRUE(stringForCaseInsensitiveKey(reply, Value(4)).isNil());
}

// The number key stands first, so the search must step over a key that is not text before it
// reaches "Name".
TEST(ReplyAccessorsTest, CaseInsensitiveLookupTakesTheFirstMatchInOrder) {
    Value item = Value::dictionary({{Value(7), "number"},
                                    {"Name", "first"},
                                    {"name", "second"},
                                    {"text", "Hello"},
                                    {"Count", 12},
                                    {"Icon", Value::null()},
                                    {"ÄRGER", "umlaut"}});
    EXPECT_EQ(objectForCaseInsensitiveKey(item, "TEXT").str(), "Hello");
    EXPECT_EQ(objectForCaseInsensitiveKey(item, "NAME").str(), "first");
    // "name" is also there with exactly this spelling, yet the earlier "Name" wins: order decides,
    // not the closeness of the match.
    EXPECT_EQ(objectForCaseInsensitiveKey(item, "name").str(), "first");
    // Case folding must reach beyond ASCII for this one.
    EXPECT_EQ(objectForCaseInsensitiveKey(item, "ärger").str(), "umlaut");
    // The whole key has to match; a prefix is not enough.
    EXPECT_TRUE(objectForCaseInsensitiveKey(item, "nam").isNil());
    EXPECT_TRUE(objectForCaseInsensitiveKey(item, "icon").isNull());
    EXPECT_TRUE(nonNullObjextForCaseInsensitiveKey(item, "icon").isNil());
    EXPECT_EQ(nonNullObjextForCaseInsensitiveKey(item, "COUNT").intValue(), 12);
    expectSameValue(stringForCaseInsensitiveKey(item, "count"), "12", "count");
    EXPECT_TRUE(stringForCaseInsensitiveKey(item, "ICON").isNil());
}

TEST(ReplyAccessorsTest, ArrayAccessorsStayInsideTheArray) {
    Value inner = Value::dictionary({{"id", 1}});
    Value items = Value::array({inner, Value::null(), "text"});
    EXPECT_TRUE(nonNullObjextAtIndex(items, 0).isIdenticalTo(inner));
    EXPECT_TRUE(nonNullObjextAtIndex(items, 1).isNil());
    EXPECT_EQ(nonNullObjextAtIndex(items, 2).str(), "text");
    EXPECT_TRUE(nonNullObjextAtIndex(items, 3).isNil());
    // The largest index there is: a bounds check written as index + 1 <= count would wrap to 0 and
    // let it through.
    EXPECT_TRUE(nonNullObjextAtIndex(items, size_t(-1)).isNil());
    EXPECT_TRUE(dictionaryAtIndex(items, 0).isIdenticalTo(inner));
    EXPECT_TRUE(dictionaryAtIndex(items, 2).isNil());
    EXPECT_TRUE(dictionaryAtIndex(items, 3).isNil());
    EXPECT_TRUE(nonNullObjextAtIndex(Value(), 0).isNil());
    // A dictionary is not read by position, even though it has an entry.
    EXPECT_TRUE(dictionaryAtIndex(inner, 0).isNil());
}

// One entry that reads as true is enough, whatever its kind: 2 and "yes" count as well as a
// boolean. Containers and nulls inside the dictionary count as not selected, and an array holding
// true gives false because the receiver itself must be a dictionary.
TEST(ReplyAccessorsTest, ASelectedBoolEntryIsAValueThatReadsAsYes) {
    struct Row {
        const char* what;
        Value dictionary;
        bool selected;
    };
    const Row rows[] = {
        {"empty", Value::dictionary({}), false},
        {"all NO", Value::dictionary({{"a", Value::boolean(false)}, {"b", 0}}), false},
        {"one YES among NO", Value::dictionary({{"a", Value::boolean(false)}, {"b", Value::boolean(true)}}), true},
        {"a number", Value::dictionary({{"a", 2}}), true},
        {"a text that reads YES", Value::dictionary({{"a", "yes"}}), true},
        {"containers answer no boolValue",
         Value::dictionary({{"a", Value::array({1})}, {"b", Value::dictionary({{"x", 1}})}, {"c", Value::null()}}),
         false},
        {"not a dictionary", Value::array({Value::boolean(true)}), false},
        {"nil", Value(), false},
    };
    for (const Row& row : rows) EXPECT_EQ(hasSelectedBoolEntry(row.dictionary), row.selected) << row.what;
}

}  // namespace
}  // namespace hv
