package translate

import (
	"fmt"
	"os"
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
