package translate

import (
	"strconv"
	"strings"
	"sync"
	"testing"
	"time"

	"golang.org/x/text/currency"
)

// Translation IDs of the fixture catalog (testdata/src), in dictionary order.
const (
	idPlain TransIndex = iota
	idCount
	idGreeting
	idTypes
	idSymbols
	idMoney
	idWhen
	idEmbeds
	idPick
	idNoCaret
	idEscapes
	idThing
	idDeep
	numFixtureIDs
)

func fixture(t testing.TB) *Catalog { return loadFixture(t, "testdata/compiled") }

// loadFixture loads a compiled fixture catalog whose default language is en.
func loadFixture(t testing.TB, dir string) *Catalog {
	t.Helper()
	c, err := Load(dir, "en")
	if err != nil {
		t.Fatal(err)
	}
	return c
}

func lang(t testing.TB, c *Catalog, id string) *Language {
	t.Helper()
	l, ok := c.Language(id)
	if !ok {
		t.Fatalf("no language %q", id)
	}
	return l
}

func TestVariantChoice(t *testing.T) {
	c := fixture(t)
	cases := []struct {
		lang  string
		id    TransIndex
		count int64
		want  string
	}{
		// en: "=0", "=1", "<5", "<=5", ">=100", ">50", "~10-20" in this order, no "^".
		{"en", idCount, 0, "none"},
		{"en", idCount, 1, "one"},
		{"en", idCount, 4, "few 4"},                      // "<5"
		{"en", idCount, 5, "five"},                       // "<=5"
		{"en", idCount, -3, "few -3"},                    // "<5" holds for negative counts
		{"en", idCount, 100, "many 100"},                 // ">=100" before ">50"
		{"en", idCount, 99, "over fifty"},                // ">50"
		{"en", idCount, 10, "teens  10"},                 // range start, width 3
		{"en", idCount, 20, "teens  20"},                 // range end inclusive
		{"en", idCount, 21, "%!(NOPLURALRULE count=21)"}, // no rule holds, no "^" rule for the key "^"
		{"en", idCount, 7, "%!(NOPLURALRULE count=7)"},
		{"en", idNoCaret, 2, "more than one"},
		// fr has "=0", "=1" and a MissingPluralRule text.
		{"fr", idCount, 1, "un"},
		{"fr", idCount, 3, "(pas de forme)"},
		// de: "=1", "^"; its MissingPluralRule is "^" but "^" always holds anyway.
		{"de", idCount, 1, "eins"},
		{"de", idCount, 7, "viele 7"},
		// fr lacks NoCaret: en gives it; en's MissingPluralRule "^" finds no "^" rule.
		{"fr", idNoCaret, 0, "%!(NOPLURALRULE count=0)"},
		// de-AT translates only Plain: Count from de, Greeting through de from en... de
		// has Greeting; NoCaret comes two steps down, from en.
		{"de-AT", idPlain, 1, "Servus"},
		{"de-AT", idCount, 1, "eins"},
		{"de-AT", idNoCaret, 1, "only one"},
		{"de-AT", idThing, 1, "Ding"},
		{"de-AT", idEscapes, 1, "tab\there éA \\"},
	}
	for _, tc := range cases {
		if got := lang(t, c, tc.lang).Plural(tc.id, tc.count); got != tc.want {
			t.Errorf("%s Plural(%d, %d) = %q, want %q", tc.lang, tc.id, tc.count, got, tc.want)
		}
	}
}

func TestTextChoosesCaretRule(t *testing.T) {
	c := fixture(t)
	cases := []struct {
		lang string
		id   TransIndex
		want string
	}{
		{"de", idCount, "viele %!d(MISSING)"}, // the "^" rule, though "=1" comes first
		{"en", idCount, "none"},               // no "^" rule: the first rule
		{"en", idNoCaret, "only one"},
		{"de-AT", idEmbeds, "Servus, Ding, viele %!d(MISSING) (%!d(MISSING))"},
		{"fr", idPlain, "Hello"},
	}
	for _, tc := range cases {
		if got := lang(t, c, tc.lang).Text(tc.id); got != tc.want {
			t.Errorf("%s Text(%d) = %q, want %q", tc.lang, tc.id, got, tc.want)
		}
	}
}

// Named number types, as applications declare them.
type (
	namedInt   int
	namedFloat float64
)

func TestVariables(t *testing.T) {
	c := fixture(t)
	at := time.Date(2024, 3, 5, 14, 7, 9, 0, time.FixedZone("CET", 3600))
	cases := []struct {
		lang string
		id   TransIndex
		vars []any
		want string
	}{
		{"en", idGreeting, []any{"Ann", 42}, "Hello Ann, you have 42 new messages!!"},
		{"en", idGreeting, []any{"Ann", int64(-7)}, "Hello Ann, you have -7 new messages!!"},
		{"en", idGreeting, []any{"Ann", uint8(7)}, "Hello Ann, you have 7 new messages!!"},
		// Every fmt type with flags: -6 s, 05 d, 8 b, o, 04 x, X, .2 e, 8.3 f, t, -4 v.
		{"en", idTypes, []any{"ab", -42, 5, 8, 255, 255, 1234.5678, 3.14159, true, "z"},
			"[ab    ][-0042][     101][10][00ff][FF][1.23e+03][   3.142][true][z   ]"},
		{"en", idTypes, []any{"é", 7, uint(2), 64, 10, 3054, 0.0, -1.0, false, []int{1}},
			"[é     ][00007][      10][100][000a][BEE][0.00e+00][  -1.000][false][[1   ]]"},
		// Digit grouping and decimal separator of the language asked.
		{"en", idSymbols, []any{1234567, 1234.5, 0.5}, "1,234,567|1,234.5|0.50|   1,234,567"},
		{"de", idSymbols, []any{1234567, 1234.5, 0.5}, "1.234.567|1.234,5|0,50|   1.234.567"},
		// Without a precision, large and tiny floats stay positional, never scientific.
		{"en", idSymbols, []any{1234567, 1234567.891, 0.5}, "1,234,567|1,234,567.891|0.50|   1,234,567"},
		{"en", idSymbols, []any{1234567, 1e6, 0.5}, "1,234,567|1,000,000|0.50|   1,234,567"},
		{"en", idSymbols, []any{1234567, 0.00001234, 0.5}, "1,234,567|0.00001234|0.50|   1,234,567"},
		{"en", idSymbols, []any{1234567, float32(2.5), 0.5}, "1,234,567|2.5|0.50|   1,234,567"},
		{"fr", idSymbols, []any{-1234, 2.25, 3.0}, "-1\u00a0234|2,25|3,00|      -1\u00a0234"},
		// FloatWithSymbols takes integers too: exact without a precision, with its decimals
		// with one; a named number type is read by its kind.
		{"en", idSymbols, []any{1234567, 5, 3}, "1,234,567|5|3.00|   1,234,567"},
		{"de", idSymbols, []any{1, int64(-1234567), uint8(7)}, "1|-1.234.567|7,00|           1"},
		{"en", idSymbols, []any{1, uint64(1 << 63), int16(-2)}, "1|9,223,372,036,854,775,808|-2.00|           1"},
		{"en", idSymbols, []any{namedInt(2), namedFloat(0.25), namedInt(4)}, "2|0.25|4.00|           2"},
		{"en", idMoney, []any{currency.EUR.Amount(1234.5)}, "Pay € 1,234.50 now, [€ 1,234.50  ]"},
		{"en", idMoney, []any{currency.USD.Amount(3)}, "Pay $ 3.00 now, [$ 3.00      ]"},
		{"en", idWhen, []any{at},
			"2024-03-05 14:07:09 24 Mar March Tue Tuesday PM 02 065  5 CET +0100 % %Q [      05.03.]"},
		{"en", idWhen, []any{&at},
			"2024-03-05 14:07:09 24 Mar March Tue Tuesday PM 02 065  5 CET +0100 % %Q [      05.03.]"},
		{"en", idPick, []any{idThing}, "<thing>"},
		{"de-AT", idPick, []any{idPlain}, "<Servus>"},
		// Faults: missing, surplus and wrong-kind arguments.
		{"en", idGreeting, []any{"Ann"}, "Hello Ann, you have %!d(MISSING) new messages!!"},
		{"en", idGreeting, nil, "Hello %!s(MISSING), you have %!d(MISSING) new messages!!"},
		{"en", idGreeting, []any{5, "y", 7, nil}, "Hello %!s(int=5), you have %!d(string=y) new messages!!%!(EXTRA int=7, <nil>)"},
		{"en", idPlain, []any{"x"}, "Hello%!(EXTRA string=x)"},
		{"en", idMoney, []any{12.5}, "Pay %!v(float64=12.5) now, [%!v(float64=12.5)]"},
		{"en", idWhen, []any{"today"}, "%!v(string=today) %!v(string=today) [%!v(string=today)]"},
		{"en", idPick, []any{11}, "<%!v(int=11)>"},
		{"en", idPick, []any{nil}, "<%!v(<nil>)>"},
		{"en", idPick, []any{TransIndex(99)}, "<%!(BADID=99)>"},
		{"en", idSymbols, []any{"a", "b", "c"}, "%!d(string=a)|%!f(string=b)|%!f(string=c)|%!d(string=           a)"},
		{"en", TransIndex(99), nil, "%!(BADID=99)"},
	}
	for _, tc := range cases {
		if got := lang(t, c, tc.lang).Text(tc.id, tc.vars...); got != tc.want {
			t.Errorf("%s Text(%d, %v)\n got %q\nwant %q", tc.lang, tc.id, tc.vars, got, tc.want)
		}
	}
	var none *Language
	if got := none.Text(idPlain); got != "%!(NOLANGUAGE)" {
		t.Errorf("nil language: %q", got)
	}
}

func TestEmbeddedTranslations(t *testing.T) {
	c := fixture(t)
	cases := []struct {
		lang  string
		id    TransIndex
		count int64
		want  string
	}{
		// The embedded ID is rendered in the language asked, with the same count.
		{"en", idEmbeds, 1, "Hello and thing with one"},
		{"en", idEmbeds, 3, "Hello, thing, few 3 (3)"},
		{"de", idEmbeds, 3, "Hallo, Ding, viele 3 (3)"},      // Embeds from en, its parts from de
		{"de-AT", idEmbeds, 1, "Servus and Ding with eins"},  // parts from de-AT, de and en
		{"en", idDeep, 15, "(Hello, thing, teens  15 (15))"}, // two levels
		{"fr", idPick, 0, "<%!v(MISSING)>"},
	}
	for _, tc := range cases {
		if got := lang(t, c, tc.lang).Plural(tc.id, tc.count); got != tc.want {
			t.Errorf("%s Plural(%d, %d) = %q, want %q", tc.lang, tc.id, tc.count, got, tc.want)
		}
	}
}

// handBuilt makes a one-language catalog whose translation t has the single "^" rule
// texts[t].
func handBuilt(texts ...string) *Language {
	d := &dictionary{ids: make([]string, len(texts)), vars: make([]uint8, len(texts))}
	f := &translationFile{identifier: "en"}
	for i, text := range texts {
		f.translations = append(f.translations, uint32(i))
		f.rules = append(f.rules, rule{start: uint32(len(f.data))})
		f.data = append(f.data, text...)
	}
	f.translations = append(f.translations, uint32(len(texts)))
	f.rules = append(f.rules, rule{start: uint32(len(f.data))})
	c := &Catalog{dict: d}
	l := newLanguage(c, f)
	l.fallback = l
	c.def = l
	return l
}

func TestHostileTexts(t *testing.T) {
	embed := func(id byte) string { return string([]byte{0xFF, 0, 0x0E, id, 0, 0, 0}) }
	cases := []struct {
		name  string
		texts []string
		want  string
	}{
		{"record cut after the introducer", []string{"a\xFF"}, "a%!(BADRECORD)"},
		{"record cut before its width", []string{"a\xFF\x01\x12"}, "a%!(BADRECORD)"},
		{"specifier longer than the text", []string{"\xFF\x01\x0A\x09%Y"}, "%!(BADRECORD)"},
		{"embedded record cut", []string{"x\xFF\x00\x0E\x01\x00"}, "x%!(BADRECORD)"},
		{"embedded index outside", []string{embed(9)}, "%!(BADID=9)"},
		{"self embedding", []string{"a" + embed(0)}, "a" + strings.Repeat("a", maxEmbeddingDepth) + "%!(EMBEDLIMIT)"},
	}
	for _, tc := range cases {
		if got := handBuilt(tc.texts...).Text(0); got != tc.want {
			t.Errorf("%s: got %q, want %q", tc.name, got, tc.want)
		}
	}
	// Each text embeds the next one twice: 2^40 renders without the bound.
	var texts []string
	for i := 0; i < 40; i++ {
		texts = append(texts, embed(byte(i+1))+embed(byte(i+1)))
	}
	texts = append(texts, "x")
	got := handBuilt(texts...).Text(0)
	if n := strings.Count(got, "%!(EMBEDLIMIT)"); n == 0 || len(got) > 1<<20 {
		t.Errorf("fan-out: %d bytes, %d limit markers", len(got), n)
	}
}

func TestEmbeddedOutputBoundCountsPaddedVariableTranslations(t *testing.T) {
	// Translation 0 renders translation 1 through five padded VariableTranslation uses;
	// translation 1 embeds translation 2 (60,000 bytes) 300 times, 18 MB in all.
	var top []byte
	var vars []any
	for k := byte(1); k <= 5; k++ {
		top = append(top, 0xFF, k, typeVariableTranslation|flagWidth, 1)
		vars = append(vars, TransIndex(1))
	}
	fanOut := strings.Repeat(string([]byte{0xFF, 0, 0x0E, 2, 0, 0, 0}), 300)
	got := handBuilt(string(top), fanOut, strings.Repeat("x", 60_000)).Text(0, vars...)
	if len(got) > maxEmbeddedOutput+1<<20 || !strings.Contains(got, "%!(EMBEDLIMIT)") {
		t.Errorf("%d bytes rendered, bound %d", len(got), maxEmbeddedOutput)
	}
}

func TestRuleOperators(t *testing.T) {
	cases := []struct {
		key     string
		op, i0  byte
		holds   []int64
		refuses []int64
	}{
		{"^", 0, 0, []int64{-1, 0, 1 << 40}, nil},
		{"=3", 1, 3, []int64{3}, []int64{2, 4, -3}},
		{"< 5", 2, 5, []int64{4, -100}, []int64{5}},
		{"< = 5", 3, 5, []int64{5}, []int64{6}},
		{">10", 4, 10, []int64{11, 1 << 40}, []int64{10}},
		{">=10", 5, 10, []int64{10}, []int64{9}},
		{"~2-4", 0x16, 2, []int64{2, 3, 4}, []int64{1, 5}},
		{"~ 10 - 42 ", 7, 10, []int64{10, 42}, []int64{9, 43}},
		{"~0-63", 255, 0, []int64{0, 63}, []int64{64, -1}},
		{"~5-5", 6, 5, []int64{5}, []int64{4, 6}},
		{"~250-300", 151, 250, []int64{250, 300}, []int64{301}},
	}
	for _, tc := range cases {
		op, i0, ok := parsePluralKey(tc.key)
		if !ok || op != tc.op || i0 != tc.i0 {
			t.Errorf("parsePluralKey(%q) = %d, %d, %v; want %d, %d", tc.key, op, i0, ok, tc.op, tc.i0)
		}
		for _, n := range tc.holds {
			if !holds(tc.op, tc.i0, n) {
				t.Errorf("%q does not hold for %d", tc.key, n)
			}
		}
		for _, n := range tc.refuses {
			if holds(tc.op, tc.i0, n) {
				t.Errorf("%q holds for %d", tc.key, n)
			}
		}
	}
	for _, key := range []string{"", "^0", "=", "=256", "=1000", "=1\t", "~5-4", "~5-69", "~5", "~5-6 7", "#1", "(pas de forme)"} {
		if _, _, ok := parsePluralKey(key); ok {
			t.Errorf("parsePluralKey(%q) accepted", key)
		}
	}
	// An operator code with stray high bits is no rule at all.
	if holds(0x08, 0, 0) || holds(0x09, 1, 1) {
		t.Error("malformed operator holds")
	}
}

func TestStrftime(t *testing.T) {
	at := time.Date(2009, 11, 1, 0, 5, 3, 0, time.UTC)
	cases := []struct{ spec, want string }{
		{"%Y-%m-%d %H:%M:%S", "2009-11-01 00:05:03"},
		{"%y|%b|%B|%a|%A|%p|%I|%j|%e|%Z|%z|%%", "09|Nov|November|Sun|Sunday|AM|12|305| 1|UTC|+0000|%"},
		{"%F %T %R %D %u %w %C %k %l %s", "2009-11-01 00:05:03 00:05 11/01/09 7 0 20  0 12 1257033903"},
		{"%Q %E 100% %", "%Q %E 100% %"},
		// The text's escapes, which the compiler keeps as written in a specifier; what
		// they give is not read as a conversion.
		{`%H\u00a0%M\n\\ \q \xFF \x41 \U0000e9a \uD800 \u110000 \N\T\x25Y \u4 \`,
			"00\u00a005\n\\ \\q \\xFF A éa \\uD800 \\u110000 \n\t%Y \\u4 \\"},
		{"", ""},
	}
	for _, tc := range cases {
		if got := string(appendStrftime(nil, at, []byte(tc.spec), nil)); got != tc.want {
			t.Errorf("%q: got %q, want %q", tc.spec, got, tc.want)
		}
	}
}

// Concurrent calls share the pooled room of a call (its buffer and a decimal count): each
// goroutine renders its own decimal count among the others.
func TestConcurrentRendering(t *testing.T) {
	c := fixture(t)
	const goroutines = 8
	decimal := func(g int) string { return strconv.Itoa(g*1001) + "." + strconv.Itoa(g+1) }
	want := map[string][goroutines]string{}
	for _, id := range c.Languages() {
		l := lang(t, c, id)
		var w [goroutines]string
		for g := range w {
			w[g] = l.Plural(idEmbeds, 3) + l.Text(idSymbols, 1234567, 1.5, 2.0) + l.PluralDecimal(idCount, decimal(g))
		}
		want[id] = w
	}
	var wg sync.WaitGroup
	for g := 0; g < goroutines; g++ {
		wg.Add(1)
		go func(g int) {
			defer wg.Done()
			for i := 0; i < 200; i++ {
				for id, w := range want {
					l, _ := c.Language(id)
					got := l.Plural(idEmbeds, 3) + l.Text(idSymbols, 1234567, 1.5, 2.0) + l.PluralDecimal(idCount, decimal(g))
					if got != w[g] {
						t.Errorf("%s: %q != %q", id, got, w[g])
						return
					}
				}
			}
		}(g)
	}
	wg.Wait()
}
