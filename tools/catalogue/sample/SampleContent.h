#pragma once

// Fixed content of the demo catalogue: families, styles, ingredients, name and
// story material in English, French, Dutch and German. Everything here is
// invented for the demo; the generator combines it with a seeded random source.

#include <cstddef>
#include <span>

namespace kivo::sample {

// Text in the four catalogue languages; a null translation means "none".
struct Text4 {
    const char* en;
    const char* fr;
    const char* nl;
    const char* de;
};

// Ingredient groups: they decide which families an ingredient suits and which
// pyramid level it usually takes.
enum class NoteKind {
    Citrus,
    Green,
    Fruit,
    Floral,
    WhiteFloral,
    Spice,
    Herb,
    Aquatic,
    Wood,
    Resin,
    Gourmand,
    Musk,
    Powder,
    Moss,
    Leather,
};
inline constexpr int kNoteKindCount = 15;

struct NoteEntry {
    Text4 name;
    NoteKind kind;
};

struct FamilyEntry {
    int id;           // the catalogue id (fixed by the family palette)
    Text4 name;       // the English name forms the picture key ("Soft Floral" -> softfloral)
    const char* group;
    // Likely ingredient groups per pyramid level, most typical first.
    NoteKind top[3];
    NoteKind middle[3];
    NoteKind base[3];
};

struct StyleEntry {
    int id;
    Text4 name;  // the English name doubles as the string-table key
};

struct AccordEntry {
    const char* name;
    NoteKind kind;
    const char* note;  // English name of the ingredient the accord stands for
};

std::span<const FamilyEntry> families();
std::span<const StyleEntry> styles();
std::span<const NoteEntry> notes();
std::span<const AccordEntry> accords();

// Fragrance names: phrases with translations, suffixes for editions, and
// syllables for invented names (which stay untranslated).
std::span<const Text4> namePhrases();
std::span<const Text4> editionSuffixes();
std::span<const char* const> nameSyllables();
std::span<const char* const> nameEndings();

// Brand and person names are built from syllables too.
std::span<const char* const> brandOnsets();
std::span<const char* const> brandVowels();
std::span<const char* const> brandEndings();
std::span<const char* const> firstNames();
std::span<const Text4> lineSuffixes();  // "Homme", "Sport", ...: sub-lines of a brand group

// Story sentences: an opening, a sentence about the character of the family
// group (by group index: 0 fresh, 1 floral, 2 oriental, 3 woody) and a closing.
std::span<const Text4> storyOpenings();
std::span<const Text4> storyMiddles(int group);
std::span<const Text4> storyClosings();

std::span<const char* const> countries();
std::span<const char* const> salesbites();

}  // namespace kivo::sample
