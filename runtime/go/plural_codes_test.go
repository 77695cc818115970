package translate

import (
	"math"
	"strconv"
	"strings"
	"testing"
)

// pluralCodes is the table of stored rule codes that the compiler's tests read too.
const pluralCodes = "../../tests/data/plural-rule-codes.tsv"

// Every stored code of the table is read with its meaning: the counts it holds for in
// languages of different rules, whether Text takes it, and, for the comparison keys that
// MissingPluralRule may name, the same code from the key.
func TestStoredRuleCodes(t *testing.T) {
	counts := []int64{math.MinInt64, -1001, -300, -21, -2, -1}
	for n := int64(0); n <= 330; n++ {
		counts = append(counts, n)
	}
	counts = append(counts, 1001, 1002, 1011, 1021, 1_000_000, math.MaxInt64)
	var langs []*Language
	for _, tag := range []string{"en", "ru", "pl", "ar", "fr", "cy", "und"} {
		langs = append(langs, languageBuilt(tag, nil))
	}
	rows := readTSV(t, pluralCodes)
	if len(rows) == 0 {
		t.Fatal("no codes")
	}
	for _, row := range rows {
		if len(row.fields) != 4 {
			t.Fatalf("line %d: %d fields", row.line, len(row.fields))
		}
		key, meaning := row.fields[0], strings.Fields(row.fields[3])
		op, err1 := strconv.ParseUint(row.fields[1], 10, 8)
		i0, err2 := strconv.ParseUint(row.fields[2], 10, 8)
		if err1 != nil || err2 != nil || len(meaning) == 0 {
			t.Fatalf("line %d: %q", row.line, row.fields)
		}
		number := func(k int) int64 {
			if len(meaning) <= k {
				t.Fatalf("line %d: %q", row.line, row.fields[3])
			}
			n, err := strconv.ParseInt(meaning[k], 10, 64)
			if err != nil {
				t.Fatalf("line %d: %q", row.line, row.fields[3])
			}
			return n
		}
		// want is whether the code holds for count in l.
		var want func(l *Language, count int64) bool
		comparison := true
		switch meaning[0] {
		case "always":
			want = func(*Language, int64) bool { return true }
		case "equal":
			n := number(1)
			want = func(_ *Language, c int64) bool { return c == n }
		case "less":
			n := number(1)
			want = func(_ *Language, c int64) bool { return c < n }
		case "less-equal":
			n := number(1)
			want = func(_ *Language, c int64) bool { return c <= n }
		case "greater":
			n := number(1)
			want = func(_ *Language, c int64) bool { return c > n }
		case "greater-equal":
			n := number(1)
			want = func(_ *Language, c int64) bool { return c >= n }
		case "range":
			a, b := number(1), number(2)
			want = func(_ *Language, c int64) bool { return a <= c && c <= b }
		case "cardinal", "ordinal":
			comparison = false
			ordinal := meaning[0] == "ordinal"
			cat, ok := categoryNamed(strings.Join(meaning[1:], " "))
			if !ok {
				t.Fatalf("line %d: %q", row.line, row.fields[3])
			}
			want = func(l *Language, c int64) bool {
				rules, ok := pluralRulesFor(l.file.tag.String(), ordinal)
				return cat == categoryOther || ok && rules.category(operandsOfInt(c)) == cat
			}
			if got := holdsWithoutCount(byte(op), byte(i0)); got != (cat == categoryOther) {
				t.Errorf("%q: Text takes it: %v", key, got)
			}
		default:
			t.Fatalf("line %d: meaning %q", row.line, row.fields[3])
		}
		if comparison {
			if pop, pi0, ok := parsePluralKey(key); !ok || pop != byte(op) || pi0 != byte(i0) {
				t.Errorf("%q: parsePluralKey gives %d %d %v, the table %d %d", key, pop, pi0, ok, op, i0)
			}
			if got := holdsWithoutCount(byte(op), byte(i0)); got != (meaning[0] == "always") {
				t.Errorf("%q: Text takes it: %v", key, got)
			}
		} else if _, _, ok := parsePluralKey(key); ok {
			t.Errorf("%q is a MissingPluralRule key", key)
		}
		for _, l := range langs {
			for _, count := range counts {
				c := call{lang: l, count: count, hasCount: true}
				if got := c.holds(l, byte(op), byte(i0)); got != want(l, count) {
					t.Errorf("%q (%d %d) in %s for %d: holds %v", key, op, i0, l.Identifier(), count, got)
					break
				}
			}
		}
	}
}
