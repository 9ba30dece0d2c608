// Interned values read back as they came, folded, ordered and parsed, also
// after many have gone and the texts of the rest were packed together again.

#include "indexd/index/interned_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/alphabetical_order.h"

namespace {

// Lithuanian letters in mixed case (folded differs), lower case ASCII (folded is the same), and now and then a long
// one.
std::string Text(int i) {
    if (i % 1000 == 3 || i == 505) return std::string(70000, 'x') + std::to_string(i);
    if (i % 2 == 0) return "Žalvarinis Dainius " + std::to_string(i);
    return "love song " + std::to_string(i);
}
// A number with a leading zero is stored (a plain one would be held as its number).
std::string Number(int i) {
    return "0" + std::to_string(1000000 + i);
}
bool Stays(int i) {
    return i % 10 == 0 || i % 10 == 5;
}

TEST(InternedStrings, ValuesReadAsTheyCameAfterMostHaveGoneAndTheRestArePacked) {
    InternedStrings texts(true), numbers(false);
    std::vector<uint32_t> ids, numberIds;
    constexpr int kCount = 100000;
    for (int i = 0; i < kCount; ++i) {
        ids.push_back(texts.acquire(Text(i)));
        if (i % 3 == 0) texts.ordered(ids.back());  // an artist or a song; the others albums
        numberIds.push_back(numbers.acquire(Number(i)));
    }
    // A second reference to some: those stay when the first goes.
    for (int i = 0; i < kCount; ++i)
        if (Stays(i)) {
            EXPECT_EQ(texts.acquire(Text(i)), ids[i]);
        }
    for (int i = 0; i < kCount; ++i) {
        texts.release(ids[i]);
        if (!Stays(i)) numbers.release(numberIds[i]);
    }
    EXPECT_EQ(texts.distinct(), size_t(kCount / 5));
    for (int i = 0; i < kCount; ++i) {
        if (!Stays(i)) continue;
        const InternedStrings::Entry& e = texts[ids[i]];
        EXPECT_EQ(e.raw, Text(i));
        std::string room;
        if (i % 2 == 0) {
            EXPECT_EQ(texts.folded(ids[i], room), "zalvarinis dainius " + std::to_string(i));
            EXPECT_EQ(e.first, U'z');
        } else {
            EXPECT_EQ(texts.folded(ids[i], room), Text(i));
        }
        if (i % 3 == 0) {
            EXPECT_EQ(texts.key(ids[i]), AlphabeticalKey(Text(i)));
        }
        EXPECT_EQ(texts.acquire(Text(i)), ids[i]);  // found again, not stored twice
        EXPECT_EQ(numbers.text(numberIds[i]), Number(i));
        EXPECT_EQ(numbers.number(numberIds[i]), uint64_t(1000000 + i));
    }
    EXPECT_EQ(texts.distinct(), size_t(kCount / 5));
    const uint32_t fresh = texts.acquire("Nauja Daina");
    EXPECT_EQ(texts[fresh].raw, "Nauja Daina");
    std::string room;
    EXPECT_EQ(texts.folded(fresh, room), "nauja daina");
    const uint32_t plainOne = texts.acquire("nauja daina");
    EXPECT_EQ(texts.folded(plainOne, room), "nauja daina");
}

// The order of files tells texts alike in the alphabet by their forms:
// equal forms must mean equal keys, however values come and go (keys too
// short to need a form share one, and differ within their first bytes).
TEST(InternedStrings, ValuesAlikeInTheAlphabetShareAFormAndAFormIsNeverAnotherKeys) {
    InternedStrings texts(true);
    const uint32_t upper = texts.acquire("ŽALVARINIS VAKARAS"), title = texts.acquire("Žalvarinis Vakaras");
    const uint32_t other = texts.acquire("Naktis Prie Jūros"), plain = texts.acquire("Zalvarinis Vakaras");
    const uint32_t album = texts.acquire("Albumas");
    EXPECT_EQ(texts.ordered(upper).form, texts.ordered(title).form);
    EXPECT_EQ(texts.key(upper), texts.key(title));
    EXPECT_NE(texts.ordered(upper).form, texts.ordered(other).form);
    // Z and Ž are letters of their own in the order, though the search folds them alike.
    EXPECT_NE(texts.ordered(plain).form, texts[title].form);
    std::string room, room2;
    EXPECT_EQ(texts.folded(plain, room), texts.folded(title, room2));
    EXPECT_EQ(texts[album].form, InternedStrings::kNoForm);  // never asked for
    for (const uint32_t id : {upper, other, plain}) EXPECT_NE(texts[id].form, InternedStrings::kShortKeyForm);
    // The first of the two goes: the other keeps the form, and no new text takes it.
    texts.release(upper);
    const uint32_t stays = texts[title].form;
    for (int i = 0; i < 1000; ++i) {
        const uint32_t id = texts.acquire("ilga daina numeris " + std::to_string(i));
        EXPECT_NE(texts.ordered(id).form, stays);
        if (i % 2) texts.release(id);
    }
    // One that comes now and is alike may have a form of its own, but never a text's that differs.
    const uint32_t lower = texts.acquire("žalvarinis vakaras");
    EXPECT_NE(texts.ordered(lower).form, texts[other].form);
    EXPECT_EQ(texts.key(lower), texts.key(title));
    // Once every value of a form is gone, the form may serve another text.
    texts.release(title);
    texts.release(lower);
    const uint32_t next = texts.acquire("NAKTIS PRIE JŪROS");
    EXPECT_EQ(texts.ordered(next).form, texts[other].form);
}

// Short keys share a form: two of them differ within their first
// kShortKey bytes, where the order reads them.
TEST(InternedStrings, ShortKeysShareAFormAndDifferWithinTheirFirstBytes) {
    InternedStrings texts(true);
    const char* const shortOnes[] = {"Naktis", "NAKTIS", "Diena", "Žemė", "Zeme", "ab"};
    for (const char* text : shortOnes) {
        const uint32_t id = texts.acquire(text);
        EXPECT_EQ(texts.ordered(id).form, InternedStrings::kShortKeyForm) << text;
        EXPECT_LT(texts.key(id).size(), InternedStrings::kShortKey) << text;
        EXPECT_EQ(texts.key(id), AlphabeticalKey(text)) << text;
    }
    const uint32_t longer = texts.acquire("Naktis prie jūros ir kalnų");
    EXPECT_NE(texts.ordered(longer).form, InternedStrings::kShortKeyForm);
    EXPECT_GE(texts.key(longer).size(), InternedStrings::kShortKey);
}

}  // namespace

namespace {

// A plain number is held as itself and reads back as it came; anything else
// that looks like one is stored, and reads back as it came too.
TEST(InternedStrings, NumbersReadBackAsTheyCameWhetherHeldAsNumbersOrStored) {
    struct Case {
        const char* raw;
        bool held;        // as its number, no entry stored
        uint64_t number;  // what it reads as
    };
    const Case cases[] = {
        {"0", true, 0},
        {"128", true, 128},
        {"4718592", true, 4718592},
        {"2147483646", true, 2147483646},
        {"2147483647", false, 2147483647},  // the top id is no value's
        {"9999999999", false, 9999999999},
        {"0128", false, 128},  // a leading zero would be lost
        {"00", false, 0},
        {"", false, InternedStrings::kNoNumber},
        {"12a", false, InternedStrings::kNoNumber},
        {" 12", false, InternedStrings::kNoNumber},
        {"-1", false, InternedStrings::kNoNumber},
    };
    InternedStrings values(false), texts(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        const size_t before = values.distinct();
        const uint32_t id = values.acquire(c.raw);
        EXPECT_EQ(values.distinct(), before + (c.held ? 0 : 1));
        EXPECT_EQ(values.text(id), c.raw);
        EXPECT_EQ(values.number(id), c.number);
        EXPECT_EQ(values.again(id), id);
        values.release(id);
        values.release(id);
        EXPECT_EQ(values.distinct(), before);
        // A searched text is always stored, number or not.
        const uint32_t text = texts.acquire(c.raw);
        EXPECT_EQ(texts[text].raw, c.raw);
        EXPECT_EQ(texts.text(text), c.raw);
    }
}

}  // namespace
