package translate

// CLDR's plural categories: the category of a count in a language, and the language's
// month and day names. The rules and names are generated from CLDR's data
// (plural_categories_data.go, date_names_data.go, written by scripts/gen-cldr.mjs).
//
// Placeholder until the generated rules land: no language has rules or names.

// pluralCategory is CLDR's category, in CLDR's order; the value is the i0 of a stored
// category rule.
type pluralCategory uint8

const (
	categoryZero pluralCategory = iota
	categoryOne
	categoryTwo
	categoryFew
	categoryMany
	categoryOther
)

// pluralOperands are a count's operands as CLDR defines them: i the integer digits, v the
// number of visible fraction digits and w without trailing zeros, f and t those digits as
// an integer (with and without trailing zeros), e the exponent of compact notation. n, the
// absolute value, is i when f is 0 and has a fraction otherwise.
type pluralOperands struct {
	i    uint64
	v, w uint32
	f, t uint64
	e    uint32
}

// operandsOfInt gives the operands of an integer count, negative counts by their absolute
// value.
func operandsOfInt(count int64) pluralOperands {
	if count < 0 {
		return pluralOperands{i: uint64(-(count + 1)) + 1}
	}
	return pluralOperands{i: uint64(count)}
}

// operandsOfDecimal reads a decimal as CLDR writes its samples: an optional "-", digits,
// an optional "." and fraction digits, an optional "c" or "e" and an exponent. ok is false
// for any other text and beyond 18 integer or 18 fraction digits.
func operandsOfDecimal(s string) (o pluralOperands, ok bool) { return o, false }

// pluralRules is one language's rules of one kind.
type pluralRules struct{ set uint16 }

// category is the category of a count.
func (r pluralRules) category(o pluralOperands) pluralCategory { return categoryOther }

// pluralRulesFor finds the rules of a language tag, following CLDR's parent locales
// (de-AT to de, pt-AO to pt-PT, zh-Hant-TW to zh; a parent that is the root goes on to the
// language alone); case-insensitive, "_" read as "-", extensions and private use ignored.
// ok is false when CLDR has no rules of that kind for the tag or its parents.
func pluralRulesFor(tag string, ordinal bool) (r pluralRules, ok bool) { return r, false }

// dateNames are a language's Gregorian names in the format context.
type dateNames struct {
	months, monthsAbbreviated [12]string // January first
	days, daysAbbreviated     [7]string  // Sunday first
	am, pm                    string     // abbreviated day periods
}

// dateNamesFor finds the names of a language tag with the same parent lookup; nil when
// CLDR has none (English names are then used).
func dateNamesFor(tag string) *dateNames { return nil }

// cldrVersion is the CLDR release the data comes from.
const cldrVersion = "48.2.0"
