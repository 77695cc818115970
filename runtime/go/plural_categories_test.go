package translate

import (
	"bufio"
	"fmt"
	"math"
	"os"
	"strconv"
	"strings"
	"testing"
)

// The tables shared with the compiler's tests, in the repository's tests/data/cldr.
const cldrTestData = "../../tests/data/cldr/"

// pluralDumpEnv names the file of categories the compiler's rules chose (tests/plural_dump.cpp),
// which TestPluralRulesMatchTheCompilers compares with these.
const pluralDumpEnv = "ZAVRIN_PLURAL_DUMP"

type tsvRow struct {
	line   int
	fields []string
}

// readTSV gives each line's tab-separated fields, without blank and "#" comment lines.
func readTSV(t testing.TB, path string) []tsvRow {
	t.Helper()
	f, err := os.Open(path)
	if err != nil {
		t.Fatal(err)
	}
	defer f.Close()
	var rows []tsvRow
	scanner := bufio.NewScanner(f)
	for line := 1; scanner.Scan(); line++ {
		text := scanner.Text()
		if text == "" || text[0] == '#' {
			continue
		}
		rows = append(rows, tsvRow{line, strings.Split(text, "\t")})
	}
	if err := scanner.Err(); err != nil {
		t.Fatal(err)
	}
	return rows
}

func categoryNamed(name string) (pluralCategory, bool) {
	for c, n := range pluralCategoryNames {
		if n == name {
			return pluralCategory(c), true
		}
	}
	return 0, false
}

// ordinalTable reads a table's kind column: "cardinal" or "ordinal" (ok false otherwise).
func ordinalTable(kind string) (ordinal, ok bool) {
	switch kind {
	case "cardinal":
		return false, true
	case "ordinal":
		return true, true
	}
	return false, false
}

// localeOf is the key of the table entry a tag finds, "-" for none.
func localeOf(table []localeEntry, tag string) string {
	if n, ok := findLocale(table, tag); ok {
		return table[n].key
	}
	return "-"
}

// Every @integer and @decimal sample CLDR gives, for every locale, kind and category.
func TestEveryCldrSampleFallsInItsCategory(t *testing.T) {
	rows := readTSV(t, cldrTestData+"plural-samples.txt")
	if len(rows) < 1000 {
		t.Fatalf("%d samples", len(rows))
	}
	failures := 0
	for _, row := range rows {
		if len(row.fields) != 4 {
			t.Fatalf("line %d: %q", row.line, row.fields)
		}
		kind, locale, name, count := row.fields[0], row.fields[1], row.fields[2], row.fields[3]
		ordinal, ok := ordinalTable(kind)
		want, known := categoryNamed(name)
		if !ok || !known {
			t.Fatalf("line %d: %q", row.line, row.fields)
		}
		table := cardinalLocales[:]
		if ordinal {
			table = ordinalLocales[:]
		}
		var problem string
		rules, found := pluralRulesFor(locale, ordinal)
		o, read := operandsOfDecimal(count)
		switch {
		case !found || localeOf(table, locale) != strings.ToLower(locale):
			problem = "no rules of their own"
		case !read:
			problem = "not read as a decimal"
		case rules.category(o) != want:
			problem = "got " + rules.category(o).String()
		}
		if n, err := strconv.ParseInt(count, 10, 64); problem == "" && err == nil {
			if got := rules.category(operandsOfInt(n)); got != want {
				problem = "got " + got.String() + " as an integer"
			}
		}
		if problem != "" {
			t.Errorf("%s %s %s %s: %s", kind, locale, name, count, problem)
			if failures++; failures == 20 {
				t.FailNow()
			}
		}
	}
}

// Beyond CLDR's samples: negative counts by their absolute value, and the ends of int64.
func TestIntegerCountsAtTheEnds(t *testing.T) {
	cases := []struct {
		locale string
		count  int64
		want   pluralCategory
	}{
		{"ru", -1, categoryOne},
		{"ru", -22, categoryFew},
		{"ru", -111, categoryMany},
		{"ru", math.MinInt64, categoryMany},    // ...808
		{"ru", math.MaxInt64, categoryMany},    // ...807
		{"ru", math.MinInt64 + 7, categoryOne}, // ...801
		{"pl", math.MaxInt64 - 5, categoryFew}, // ...802
		{"ar", math.MaxInt64 - 7, categoryOther},
		{"ar", math.MinInt64 + 97, categoryMany}, // ...711
		{"en", math.MinInt64, categoryOther},
		{"fr", 1_000_000_000_000_000_000, categoryMany},
		{"fr", -1_000_000, categoryMany},
		{"fr", -1, categoryOne},
	}
	for _, c := range cases {
		rules, ok := pluralRulesFor(c.locale, false)
		if !ok {
			t.Fatalf("no rules for %s", c.locale)
		}
		if got := rules.category(operandsOfInt(c.count)); got != c.want {
			t.Errorf("%s %d: %v, want %v", c.locale, c.count, got, c.want)
		}
	}
}

func TestLanguageTagsFindTheirCldrLocale(t *testing.T) {
	rows := readTSV(t, cldrTestData+"locale-lookups.tsv")
	if len(rows) == 0 {
		t.Fatal("no lookups")
	}
	for _, row := range rows {
		if len(row.fields) != 3 {
			t.Fatalf("line %d: %q", row.line, row.fields)
		}
		tag, kind, want := row.fields[0], row.fields[1], strings.ToLower(row.fields[2])
		if kind == "dates" {
			names := dateNamesFor(tag)
			if want == "-" {
				if names != nil {
					t.Errorf("dates %s: found %s", tag, localeOf(dateNameLocales[:], tag))
				}
			} else if got := localeOf(dateNameLocales[:], tag); got != want || names == nil {
				t.Errorf("dates %s: %s (names %v), want %s", tag, got, names != nil, want)
			}
			continue
		}
		ordinal, ok := ordinalTable(kind)
		if !ok {
			t.Fatalf("line %d: %q", row.line, row.fields)
		}
		table := cardinalLocales[:]
		if ordinal {
			table = ordinalLocales[:]
		}
		_, found := pluralRulesFor(tag, ordinal)
		if got := localeOf(table, tag); got != want || found != (want != "-") {
			t.Errorf("%s %s: %s (rules %v), want %s", kind, tag, got, found, want)
		}
	}
}

func TestDecimalOperands(t *testing.T) {
	rows := readTSV(t, cldrTestData+"plural-operands.tsv")
	if len(rows) == 0 {
		t.Fatal("no cases")
	}
	for _, row := range rows {
		if len(row.fields) != 2 {
			t.Fatalf("line %d: %q", row.line, row.fields)
		}
		text := row.fields[0]
		if text == `""` {
			text = ""
		}
		o, ok := operandsOfDecimal(text)
		got := fmt.Sprintf("%d %d %d %d %d %d", o.i, o.v, o.w, o.f, o.t, o.e)
		switch {
		case row.fields[1] == "invalid" && ok:
			t.Errorf("%q read as %s", text, got)
		case row.fields[1] != "invalid" && (!ok || got != row.fields[1]):
			t.Errorf("%q: %s (ok %v), want %s", text, got, ok, row.fields[1])
		}
	}
}

func TestDateNamesOfALanguage(t *testing.T) {
	cases := []struct {
		tag                               string
		january, jan, sunday, sun, am, pm string
	}{
		{"de", "Januar", "Jan.", "Sonntag", "So.", "AM", "PM"},
		{"de-AT", "Jänner", "Jän.", "Sonntag", "So.", "AM", "PM"},
		{"ru", "января", "янв.", "воскресенье", "вс", "AM", "PM"},
		{"en-GB", "January", "Jan", "Sunday", "Sun", "am", "pm"},
		{"pt-AO", "janeiro", "jan.", "domingo", "domingo", "a.m.", "p.m."},
		// Their region's script: zh-Hant-TW, sr-Latn-ME.
		{"zh-TW", "1月", "1月", "星期日", "週日", "上午", "下午"},
		{"sr-ME", "januar", "jan", "nedjelja", "ned", "prije\u202fpodne", "po\u202fpodne"},
	}
	for _, c := range cases {
		n := dateNamesFor(c.tag)
		if n == nil {
			t.Errorf("%s: no names", c.tag)
			continue
		}
		got := []string{n.months[0], n.monthsAbbreviated[0], n.days[0], n.daysAbbreviated[0], n.am, n.pm}
		want := []string{c.january, c.jan, c.sunday, c.sun, c.am, c.pm}
		if strings.Join(got, "|") != strings.Join(want, "|") {
			t.Errorf("%s: %q, want %q", c.tag, got, want)
		}
	}
}

// The compiler's rules and these agree on every locale for a spread of counts: the file
// in $ZAVRIN_PLURAL_DUMP holds kind<TAB>locale<TAB>count<TAB>category lines, written by
// tests/plural_dump.cpp (CTest runs both).
func TestPluralRulesMatchTheCompilers(t *testing.T) {
	path := os.Getenv(pluralDumpEnv)
	if path == "" {
		t.Skip(pluralDumpEnv + " is not set")
	}
	rows := readTSV(t, path)
	if len(rows) < 100000 {
		t.Fatalf("%d lines in %s", len(rows), path)
	}
	failures := 0
	for _, row := range rows {
		if len(row.fields) != 4 {
			t.Fatalf("line %d: %q", row.line, row.fields)
		}
		kind, locale, count, name := row.fields[0], row.fields[1], row.fields[2], row.fields[3]
		ordinal, ok := ordinalTable(kind)
		want, known := categoryNamed(name)
		if !ok || !known {
			t.Fatalf("line %d: %q", row.line, row.fields)
		}
		rules, found := pluralRulesFor(locale, ordinal)
		if !found {
			t.Fatalf("%s %s: no rules", kind, locale)
		}
		var o pluralOperands
		if n, err := strconv.ParseInt(count, 10, 64); err == nil {
			o = operandsOfInt(n)
		} else if o, ok = operandsOfDecimal(count); !ok {
			t.Fatalf("line %d: %q is not a decimal", row.line, count)
		}
		if got := rules.category(o); got != want {
			t.Errorf("%s %s %s: %v here, %v in the compiler", kind, locale, count, got, want)
			if failures++; failures == 20 {
				t.FailNow()
			}
		}
	}
}

func TestChoosingACategoryDoesNotAllocate(t *testing.T) {
	ru, _ := pluralRulesFor("ru-RU", false)
	allocs := testing.AllocsPerRun(100, func() {
		rules, _ := pluralRulesFor("pt_AO-u-nu-latn", false)
		o, _ := operandsOfDecimal("1.5")
		sinkCategory = rules.category(o) + ru.category(operandsOfInt(1021))
		sinkNames = dateNamesFor("sr-Latn-RS")
		sinkNames = dateNamesFor("zh_TW-u-ca-roc") // read as zh-hant-tw
	})
	if allocs != 0 {
		t.Errorf("%v allocations", allocs)
	}
}

var (
	sinkCategory pluralCategory
	sinkNames    *dateNames
)

// The category of counts in four languages of different rules, operands included.
func BenchmarkPluralCategory(b *testing.B) {
	var rules []pluralRules
	for _, tag := range []string{"ru", "ar", "fr", "en"} {
		r, ok := pluralRulesFor(tag, false)
		if !ok {
			b.Fatal(tag)
		}
		rules = append(rules, r)
	}
	counts := []int64{0, 1, 2, 5, 11, 21, 22, 101, 1001, 1_000_000, -3, 1011}
	b.ReportAllocs()
	b.ResetTimer()
	for n := 0; n < b.N; n++ {
		sinkCategory = rules[n&3].category(operandsOfInt(counts[n%len(counts)]))
	}
}

// The same with decimal counts read from their text, as a decimal count is given.
func BenchmarkPluralCategoryOfDecimal(b *testing.B) {
	var rules []pluralRules
	for _, tag := range []string{"ru", "ar", "fr", "en"} {
		r, _ := pluralRulesFor(tag, false)
		rules = append(rules, r)
	}
	counts := []string{"1.5", "0.05", "21", "1000000.0", "2.50", "101.1"}
	b.ReportAllocs()
	b.ResetTimer()
	for n := 0; n < b.N; n++ {
		o, _ := operandsOfDecimal(counts[n%len(counts)])
		sinkCategory = rules[n&3].category(o)
	}
}

// Finding a language's rules, as a rendering of a new language does once.
func BenchmarkPluralRulesFor(b *testing.B) {
	tags := []string{"ru", "pt-AO", "zh-Hant-TW", "en-US-u-ca-buddhist"}
	b.ReportAllocs()
	for n := 0; n < b.N; n++ {
		r, _ := pluralRulesFor(tags[n&3], false)
		sinkCategory = pluralCategory(r.set)
	}
}
