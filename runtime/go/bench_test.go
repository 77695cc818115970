package translate

import (
	"fmt"
	"os"
	"strings"
	"testing"
)

// The fixture's Greeting is a 40-byte message with a String and an Integer:
// "Hello {{.Name}}, you have {{.Count}} new messages!!".
var sink string

func BenchmarkRenderTwoVariables(b *testing.B) {
	l := lang(b, fixture(b), "en")
	name, count := "Ann", 1234
	if got := l.Text(idGreeting, name, count); got != fmt.Sprintf("Hello %s, you have %d new messages!!", name, count) {
		b.Fatal(got)
	}
	b.ReportAllocs()
	for i := 0; i < b.N; i++ {
		sink = l.Text(idGreeting, name, count)
	}
}

// The same with the arguments boxed once: what the rendering itself allocates.
func BenchmarkRenderTwoBoxedVariables(b *testing.B) {
	l := lang(b, fixture(b), "en")
	vars := []any{"Ann", 1234}
	b.ReportAllocs()
	for i := 0; i < b.N; i++ {
		sink = l.Text(idGreeting, vars...)
	}
}

func BenchmarkSprintfTwoVariables(b *testing.B) {
	name, count := "Ann", 1234
	b.ReportAllocs()
	for i := 0; i < b.N; i++ {
		sink = fmt.Sprintf("Hello %s, you have %d new messages!!", name, count)
	}
}

func BenchmarkPluralWithGrouping(b *testing.B) {
	l := lang(b, fixture(b), "de")
	b.ReportAllocs()
	for i := 0; i < b.N; i++ {
		sink = l.Plural(idCount, 1234)
	}
}

// The same count with a decimal: the integer digits by the printer, as above, and the
// fraction in the language's signs.
func BenchmarkPluralDecimalWithGrouping(b *testing.B) {
	l := lang(b, fixture(b), "de")
	if got := l.PluralDecimal(idCount, "1234.5"); got != "viele 1.234,5" {
		b.Fatal(got)
	}
	b.ReportAllocs()
	for i := 0; i < b.N; i++ {
		sink = l.PluralDecimal(idCount, "1234.5")
	}
}

// BenchmarkLoadCorpus loads the compiled output of bench/gen-corpus.mjs (gzip) from the
// directory in ZAVRIN_GO_BENCH_CORPUS, whose default language is en-US.
func BenchmarkLoadCorpus(b *testing.B) {
	dir := os.Getenv("ZAVRIN_GO_BENCH_CORPUS")
	if dir == "" {
		b.Skip("ZAVRIN_GO_BENCH_CORPUS is not set")
	}
	b.ReportAllocs()
	for i := 0; i < b.N; i++ {
		if _, err := Load(dir, "en-US"); err != nil {
			b.Fatal(err)
		}
	}
}

// Match with an ordinary Accept-Language value and with a megabyte one, as large as
// net/http accepts: only the start of the long one is read.
func BenchmarkMatchHeader(b *testing.B) {
	c := fixture(b)
	ordinary := "de-CH,de;q=0.9,fr-CH;q=0.8,fr;q=0.7,en;q=0.5"
	cases := []struct{ name, header string }{
		{"ordinary", ordinary},
		{"megabyte of entries", strings.Repeat(ordinary+",", 1<<20/(len(ordinary)+1))},
		{"megabyte of subtags", strings.Repeat("de-", 1<<20/3)},
		{"megabyte of one entry", strings.Repeat("a ", 1<<19)},
	}
	for _, tc := range cases {
		b.Run(tc.name, func(b *testing.B) {
			b.ReportAllocs()
			for i := 0; i < b.N; i++ {
				sink = c.Match(tc.header).Identifier()
			}
		})
	}
}

// Hostile catalogs at the bounds of one call: a chain of a thousand fallback languages
// of 255 rules each asked for every embedding, embedded texts of 100,000 records, and an
// embedding chain of 128 levels each adding a mebibyte after the level below it.
func BenchmarkHostileRender(b *testing.B) {
	cases := []struct {
		name string
		lang *Language
	}{
		{"fallback chain", chainBuilt(1000, strings.Repeat(embedRecord(1), maxEmbeddings))},
		{"many records", handBuilt(strings.Repeat(embedRecord(1), maxEmbeddings), strings.Repeat(countRecord, 100_000))},
		{"embedding chain output", handBuilt(embedRecord(0) + strings.Repeat("x", 1<<20))},
	}
	for _, tc := range cases {
		b.Run(tc.name, func(b *testing.B) {
			b.ReportAllocs()
			for i := 0; i < b.N; i++ {
				sink = tc.lang.Plural(0, 0)
			}
		})
	}
}

// russianFiles is a Russian plural as category keys (one, few, many, other) and as the
// comparison keys that write it out up to 255: "=1", "~2-4", "=21", "~22-24", … "~252-254"
// (without 11, 12–14, 111, …) and "^", 47 variants.
func russianFiles(count string) (categories, comparisons []variant) {
	one, few, many := count+"файл", count+"файла", count+"файлов"
	categories = []variant{cardinal(categoryOne, one), cardinal(categoryFew, few),
		cardinal(categoryMany, many), cardinal(categoryOther, count+"файла")}
	for tens := 0; tens <= 250; tens += 10 {
		if tens%100 == 10 {
			continue
		}
		comparisons = append(comparisons, v(opEqual, byte(tens+1), one), v(byte(6+8*2), byte(tens+2), few))
	}
	comparisons = append(comparisons, v(opAlways, 0, many))
	return categories, comparisons
}

// Counts of every Russian form up to 255, where both ways of writing agree.
var russianCounts = []int64{0, 1, 2, 5, 11, 21, 22, 25, 101, 111, 112, 152, 201, 233, 248, 254}

func BenchmarkRussianPlural(b *testing.B) {
	for _, shown := range []struct{ name, count string }{{"words", ""}, {"with count", countUse + " "}} {
		categories, comparisons := russianFiles(shown.count)
		if len(comparisons) != 47 {
			b.Fatalf("%d comparison variants", len(comparisons))
		}
		byCategory := languageBuilt("ru", nil, categories)
		byComparison := languageBuilt("ru", nil, comparisons)
		for _, n := range russianCounts {
			if got, want := byCategory.Plural(0, n), byComparison.Plural(0, n); got != want {
				b.Fatalf("%d: categories give %q, comparisons %q", n, got, want)
			}
		}
		for _, tc := range []struct {
			name string
			lang *Language
		}{{"4 categories", byCategory}, {"47 comparisons", byComparison}} {
			b.Run(shown.name+"/"+tc.name, func(b *testing.B) {
				b.ReportAllocs()
				for i := 0; i < b.N; i++ {
					sink = tc.lang.Plural(0, russianCounts[i%len(russianCounts)])
				}
			})
		}
	}
}

var sinkIndex int

// The choice of a Russian category variant alone: the count's category, worked out once,
// and the first variant that holds; for integer and decimal counts.
func BenchmarkCategoryChoice(b *testing.B) {
	categories, _ := russianFiles("")
	l := languageBuilt("ru", nil, categories)
	rules := l.file.rules[:len(categories)]
	b.Run("integer", func(b *testing.B) {
		b.ReportAllocs()
		for i := 0; i < b.N; i++ {
			c := call{lang: l, count: russianCounts[i%len(russianCounts)], hasCount: true}
			sinkIndex = c.choose(l, rules)
		}
	})
	b.Run("decimal", func(b *testing.B) {
		var d decimalCount
		d.read("21.5")
		b.ReportAllocs()
		for i := 0; i < b.N; i++ {
			c := call{lang: l, hasCount: true, dec: &d}
			sinkIndex = c.choose(l, rules)
		}
	})
}
