package translate

// CLDR's plural categories: the category of a count in a language, and the language's
// month and day names. The rules and names are generated from CLDR's data
// (plural_categories_data.go, date_names_data.go, written by scripts/gen-cldr.mjs).

import "math"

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

var pluralCategoryNames = [...]string{"zero", "one", "two", "few", "many", "other"}

// String is the category's name in CLDR ("few").
func (c pluralCategory) String() string {
	if int(c) < len(pluralCategoryNames) {
		return pluralCategoryNames[c]
	}
	return "invalid"
}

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

// maxParentSteps: CLDR's parent chains are two or three long; a lookup follows at most
// this many parents.
const maxParentSteps = 8

// pluralRules is one language's rules of one kind; the zero value has no rules (every
// count is "other").
type pluralRules struct{ set uint16 }

// category is the category of a count.
func (r pluralRules) category(o pluralOperands) pluralCategory { return pluralSets[r.set](o) }

// pluralRulesFor finds the rules of a language tag, following CLDR's parent locales
// (de-AT to de, pt-AO to pt-PT, zh-Hant-TW to zh; a parent that is the root goes on to the
// language alone); case-insensitive, "_" read as "-", extensions and private use ignored.
// A tag without a script whose region CLDR writes in another script than the language is
// read with that script (zh-TW as zh-Hant-TW, sr-ME as sr-Latn-ME). ok is false when CLDR
// has no rules of that kind for the tag or its parents.
func pluralRulesFor(tag string, ordinal bool) (r pluralRules, ok bool) {
	table := cardinalLocales[:]
	if ordinal {
		table = ordinalLocales[:]
	}
	n, ok := findLocale(table, tag)
	if !ok {
		return pluralRules{}, false
	}
	return pluralRules{set: table[n].index}, true
}

// localeEntry is a CLDR locale of a generated table: its tag in lower case and what it
// has there (a rule set, date names).
type localeEntry struct {
	key   string
	index uint16
}

// tagPair maps a tag to another, both in lower case: a locale to its parent, a language and
// region to the tag with their likely script.
type tagPair struct{ from, to string }

// noDateNames marks a locale whose names CLDR leaves to the root.
const noDateNames = math.MaxUint16

// findLocale finds a tag's entry in a table sorted by key: the tag without its extensions
// and with its likely script, then its parent locale or else the tag without its last
// subtag, down to the language.
func findLocale(table []localeEntry, tag string) (int, bool) {
	candidate := withLikelyScript(withoutExtensions(tag))
	parentSteps := 0
	for candidate != "" {
		lo, hi := 0, len(table)
		for lo < hi {
			mid := int(uint(lo+hi) >> 1)
			c := compareFolded(candidate, table[mid].key)
			if c == 0 {
				return mid, true
			}
			if c < 0 {
				hi = mid
			} else {
				lo = mid + 1
			}
		}
		if parent, ok := parentOf(candidate); ok && parentSteps < maxParentSteps {
			parentSteps++
			candidate = parent
			continue
		}
		cut := lastSeparator(candidate)
		if cut < 0 {
			break
		}
		candidate = candidate[:cut]
	}
	return 0, false
}

func parentOf(tag string) (string, bool) { return lookUpPair(localeParents[:], tag) }

// withLikelyScript is a tag without a script whose language and region are written in
// another script than the language alone, with that script (zh-TW as zh-hant-tw, variants
// after the region dropped: no CLDR locale has them); any other tag as it is.
func withLikelyScript(tag string) string {
	first, pair := -1, tag
	for k := 0; k < len(tag); k++ {
		if !isSeparator(tag[k]) {
			continue
		}
		if first >= 0 {
			pair = tag[:k]
			break
		}
		first = k
	}
	if first < 0 {
		return tag
	}
	if likely, ok := lookUpPair(likelyScripts[:], pair); ok {
		return likely
	}
	return tag
}

// lookUpPair finds a tag among the first tags of a table sorted by them, and gives the
// second.
func lookUpPair(table []tagPair, tag string) (string, bool) {
	lo, hi := 0, len(table)
	for lo < hi {
		mid := int(uint(lo+hi) >> 1)
		c := compareFolded(tag, table[mid].from)
		if c == 0 {
			return table[mid].to, true
		}
		if c < 0 {
			hi = mid
		} else {
			lo = mid + 1
		}
	}
	return "", false
}

// withoutExtensions is the tag up to its first extension or private use ("-u-", "-t-",
// "-x-": a subtag of one character after the first).
func withoutExtensions(tag string) string {
	start := -1 // the separator before the current subtag
	for k := 0; k <= len(tag); k++ {
		if k < len(tag) && !isSeparator(tag[k]) {
			continue
		}
		if start >= 0 && k-start-1 == 1 {
			return tag[:start]
		}
		start = k
	}
	return tag
}

func lastSeparator(tag string) int {
	for k := len(tag) - 1; k >= 0; k-- {
		if isSeparator(tag[k]) {
			return k
		}
	}
	return -1
}

func isSeparator(c byte) bool { return c == '-' || c == '_' }

// compareFolded compares a tag, letters folded to lower case and "_" read as "-", with a
// lower-case key.
func compareFolded(tag, key string) int {
	for k := 0; k < len(tag) && k < len(key); k++ {
		a := tag[k]
		if a >= 'A' && a <= 'Z' {
			a += 'a' - 'A'
		} else if a == '_' {
			a = '-'
		}
		if a != key[k] {
			if a < key[k] {
				return -1
			}
			return 1
		}
	}
	switch {
	case len(tag) < len(key):
		return -1
	case len(tag) > len(key):
		return 1
	}
	return 0
}

// dateNames are a language's Gregorian names in the format context.
type dateNames struct {
	months, monthsAbbreviated [12]string // January first
	days, daysAbbreviated     [7]string  // Sunday first
	am, pm                    string     // abbreviated day periods
}

// dateNamesFor finds the names of a language tag with the same parent lookup; nil when
// CLDR has none (English names are then used).
func dateNamesFor(tag string) *dateNames {
	n, ok := findLocale(dateNameLocales[:], tag)
	if !ok || dateNameLocales[n].index == noDateNames {
		return nil
	}
	return &dateNameSets[dateNameLocales[n].index]
}
