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
    const uint32_t empty = texts.acquire("");  // ordered once others are kept after it, as an album's text may be
    const uint32_t album = texts.acquire("Albumas Ir Daina");
    constexpr int kCount = 100000;
    for (int i = 0; i < kCount; ++i) {
        ids.push_back(texts.acquire(Text(i)));
        if (i % 3 == 0) texts.ordered(ids.back());  // an artist or a song; the others albums
        numberIds.push_back(numbers.acquire(Number(i)));
    }
    for (const uint32_t id : {empty, album}) texts.ordered(id);
    // A second reference to some: those stay when the first goes.
    for (int i = 0; i < kCount; ++i)
        if (Stays(i)) {
            EXPECT_EQ(texts.acquire(Text(i)), ids[i]);
        }
    for (int i = 0; i < kCount; ++i) {
        texts.release(ids[i]);
        if (!Stays(i)) numbers.release(numberIds[i]);
    }
    EXPECT_EQ(texts.distinct(), size_t(kCount / 5 + 2));
    for (int i = 0; i < kCount; ++i) {
        if (!Stays(i)) continue;
        const InternedStrings::Entry& e = texts[ids[i]];
        EXPECT_EQ(e.raw, Text(i));
        std::string room;
        if (i % 2 == 0) {
            EXPECT_EQ(texts.folded(ids[i], room), "zalvarinis dainius " + std::to_string(i));
            EXPECT_EQ(texts.firstChar(ids[i]), U'z');
        } else {
            EXPECT_EQ(texts.folded(ids[i], room), Text(i));
            EXPECT_EQ(texts.firstChar(ids[i]), Text(i)[0] == 'x' ? U'x' : U'l');
        }
        if (i % 3 == 0) {
            EXPECT_EQ(texts.key(ids[i]), AlphabeticalKey(Text(i)));
        }
        EXPECT_EQ(texts.acquire(Text(i)), ids[i]);  // found again, not stored twice
        EXPECT_EQ(numbers.text(numberIds[i]), Number(i));
        EXPECT_EQ(numbers.number(numberIds[i]), uint64_t(1000000 + i));
    }
    EXPECT_EQ(texts.distinct(), size_t(kCount / 5 + 2));
    EXPECT_EQ(texts[empty].raw, "");
    EXPECT_EQ(texts.key(empty), AlphabeticalKey(""));
    EXPECT_EQ(texts[album].raw, "Albumas Ir Daina");
    EXPECT_EQ(texts.key(album), AlphabeticalKey("Albumas Ir Daina"));
    const uint32_t fresh = texts.acquire("Nauja Daina");
    EXPECT_EQ(texts[fresh].raw, "Nauja Daina");
    std::string room;
    EXPECT_EQ(texts.folded(fresh, room), "nauja daina");
    const uint32_t plainOne = texts.acquire("nauja daina");
    EXPECT_EQ(texts.folded(plainOne, room), "nauja daina");
    // First characters near and far in Unicode, and none.
    for (const auto& [text, first] : {std::pair<const char*, char32_t>{"Ąžuolas", U'a'},
                                      {"Šarūnas", U's'},
                                      {"Юрий", U'ю'},
                                      {"Șerban", U's'},
                                      {"ΏΔΗ", U'ω'},
                                      {"\xDE"
                                       "emyna",
                                       U'z'},
                                      {"", 0}})
        EXPECT_EQ(texts.firstChar(texts.acquire(text)), first) << text;
}

// The order of files reads the keys, and knows texts alike without them
// by their forms: those typed in capitals, in small letters or in the
// Baltic code page take their title's, which stays held as long as they
// do, so that no other text takes its id meanwhile.
TEST(InternedStrings, TextsTypedInAnotherCaseOrCodePageShareTheirTitlesFormWhileItIsHeld) {
    InternedStrings texts(true);
    const uint32_t title = texts.acquire("Žalvarinis Vakaras");
    const uint32_t capitals = texts.acquire("ŽALVARINIS VAKARAS");
    const uint32_t codePage = texts.acquire(
        "\xDE"
        "alvarinis Vakaras");  // the title in Windows-1257
    const uint32_t plain = texts.acquire("Zalvarinis Vakaras"), other = texts.acquire("Naktis Prie Jūros");
    const uint32_t lonely = texts.acquire("NAKTIS BE JŪROS");  // its title is no value held
    const std::string titleKey = AlphabeticalKey("Žalvarinis Vakaras");
    EXPECT_EQ(texts.ordered(title).key, titleKey);
    EXPECT_EQ(texts.ordered(title).form, title);
    for (const uint32_t alike : {capitals, codePage}) {
        EXPECT_EQ(texts.ordered(alike).key, titleKey);
        EXPECT_EQ(texts.ordered(alike).form, title);
    }
    // Z and Ž are letters of their own in the order, though the search folds them alike.
    EXPECT_EQ(texts.ordered(plain).key, AlphabeticalKey("Zalvarinis Vakaras"));
    std::string room, room2;
    EXPECT_EQ(texts.folded(plain, room), texts.folded(title, room2));
    for (const uint32_t own : {plain, other, lonely}) EXPECT_EQ(texts.ordered(own).form, own);

    // The title's files go; many texts come and most go, with keys and
    // without (the blocks are packed again): none takes the title's id.
    std::vector<uint32_t> gone;
    auto noteGone = [&](uint32_t id) { gone.push_back(id); };
    texts.release(title, noteGone);
    EXPECT_TRUE(gone.empty());
    for (int i = 0; i < 200000; ++i) {
        const uint32_t id = texts.acquire("ilga daina numeris " + std::to_string(i));
        EXPECT_NE(id, title);
        if (i % 2 == 0) texts.ordered(id);
        if (i % 1000) texts.release(id, noteGone);
    }
    EXPECT_EQ(gone.size(), size_t(200000 - 200));
    for (const uint32_t alike : {capitals, codePage}) {
        EXPECT_EQ(texts.key(alike), titleKey);
        EXPECT_EQ(texts.ordered(alike).form, title);
    }
    EXPECT_EQ(texts.key(other), AlphabeticalKey("Naktis Prie Jūros"));
    EXPECT_EQ(texts.key(lonely), AlphabeticalKey("NAKTIS BE JŪROS"));
    for (int i = 0; i < 200000; i += 1000) {  // (those that stayed)
        const std::string text = "ilga daina numeris " + std::to_string(i);
        EXPECT_EQ(texts.key(texts.acquire(text)), AlphabeticalKey(text)) << text;
    }
    // One typed in small letters now finds the title, still held.
    const uint32_t small = texts.acquire("žalvarinis vakaras");
    EXPECT_EQ(texts.ordered(small).form, title);
    EXPECT_EQ(texts.acquire("Žalvarinis Vakaras"), title);
    texts.release(title);

    // The title goes with the last of them.
    gone.clear();
    for (const uint32_t alike : {capitals, codePage, small}) texts.release(alike, noteGone);
    EXPECT_EQ(gone, (std::vector<uint32_t>{capitals, codePage, small, title}));
    const uint32_t again = texts.acquire("Žalvarinis Vakaras");
    EXPECT_EQ(texts.ordered(again).form, again);
    EXPECT_EQ(texts.ordered(again).key, titleKey);
}

// Alike texts share a form whichever of them came first, their title or
// none: the first one ordered; a text the order tells apart keeps its own.
TEST(InternedStrings, AlikeTextsShareTheFormOfTheFirstOrderedWhetherOrNotTheirTitleIsHeld) {
    struct Case {
        std::vector<std::string> alike;  // in the order they come, the first one's form for all
    };
    const std::vector<Case> cases = {
        {{"ŽALVARINIS VAKARAS", "žalvarinis vakaras", "Žalvarinis Vakaras"}},
        {{"tuko kogykamo mix", "TUKO KOGYKAMO MIX", "Tuko Kogykamo Mix"}},
        {{"Šulva Night The ų", "Šulva night the ų", "ŠULVA NIGHT THE Ų",
          "\xD0"
          "ulva Night The \xF8"}},  // (the first in Windows-1257)
    };
    for (const Case& c : cases) {
        InternedStrings texts(true);
        const uint32_t apart = texts.acquire("Zalvarinis Vakaras");  // Z is not Ž in the order
        EXPECT_EQ(texts.ordered(apart).form, apart);
        std::vector<uint32_t> ids;
        for (const std::string& text : c.alike) ids.push_back(texts.acquire(text));
        for (const uint32_t id : ids) {
            EXPECT_EQ(texts.ordered(id).form, ids.front()) << c.alike.front();
            EXPECT_EQ(texts.ordered(id).key, AlphabeticalKey(c.alike.front()));
        }
        // The first goes with the last of them; one alike that comes then is a form of its own.
        std::vector<uint32_t> gone;
        for (const uint32_t id : ids) texts.release(id, [&](uint32_t g) { gone.push_back(g); });
        EXPECT_EQ(gone.size(), ids.size());
        const uint32_t again = texts.acquire(c.alike.back());
        EXPECT_EQ(texts.ordered(again).form, again);
        EXPECT_EQ(texts.ordered(apart).form, apart);
    }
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
