package translate

import (
	"math"
	"strconv"
	"strings"
	"testing"
	"time"

	"golang.org/x/text/language"
)

// variant is one rule of a hand-built translation: its stored code and its text.
type variant struct {
	op, i0 byte
	text   string
}

func v(op, i0 byte, text string) variant { return variant{op, i0, text} }

// cardinal and ordinal are the variants of category keys ("one", "ordinal-few").
func cardinal(c pluralCategory, text string) variant { return variant{opCardinal, byte(c), text} }
func ordinal(c pluralCategory, text string) variant  { return variant{opOrdinal, byte(c), text} }

// languageBuilt makes a language of tag whose translation k has the variants
// translations[k] (none: the language lacks it). It falls back to fallback, or is the
// default language when fallback is nil.
func languageBuilt(tag string, fallback *Language, translations ...[]variant) *Language {
	d := &dictionary{ids: make([]string, len(translations)), vars: make([]uint8, len(translations))}
	f := &translationFile{identifier: tag, tag: language.MustParse(tag)}
	for _, variants := range translations {
		f.translations = append(f.translations, uint32(len(f.rules)))
		for _, vr := range variants {
			f.rules = append(f.rules, rule{start: uint32(len(f.data)), op: vr.op, i0: vr.i0})
			f.data = append(f.data, vr.text...)
		}
	}
	f.translations = append(f.translations, uint32(len(f.rules)))
	f.rules = append(f.rules, rule{start: uint32(len(f.data))})
	c := &Catalog{dict: d}
	l := newLanguage(c, f)
	if l.fallback = fallback; fallback == nil {
		l.fallback, c.def = l, l
	}
	return l
}

// countUse is {{.PluralCount}}; countUseWith the same with flags and a width.
const countUse = "\xFF\x00\x0C"

func countUseWith(flags byte, width byte) string {
	return string([]byte{recordIntroducer, 0, typeIntegerWithSymbols | flagWidth | flags, width})
}

// Codes that read like category keys but are none, and category keys of no category, hold
// for no count; "other" and "ordinal-other" hold for every count, with or without one.
func TestCategoryCodesWithoutRules(t *testing.T) {
	never := []variant{
		v(24, 1, "op 24"), v(0x28, 0, "op 40"), v(0xF8, 5, "op 248"),
		v(opCardinal, 6, "cardinal 6"), v(opOrdinal, 255, "ordinal 255"),
	}
	withOther := append(append([]variant(nil), never...), v(opCardinal, byte(categoryOther), "other "+countUse))
	withOrdinalOther := append(append([]variant(nil), never...), v(opOrdinal, byte(categoryOther), "ordinal-other"))
	onlyNever := append(append([]variant(nil), never...), v(opCardinal, byte(categoryOne), "one"))
	// "und" has no CLDR rules: only "other" holds, whatever the count.
	l := languageBuilt("und", nil, withOther, withOrdinalOther, onlyNever)
	for _, count := range []int64{0, 1, 2, 5, -1, math.MinInt64, math.MaxInt64} {
		if got := l.Plural(0, count); got != "other "+l.printer.Sprintf("%d", count) {
			t.Errorf("Plural(%d) = %q", count, got)
		}
		if got := l.Plural(1, count); got != "ordinal-other" {
			t.Errorf("ordinal Plural(%d) = %q", count, got)
		}
		if got := l.Plural(2, count); got != "%!(NOPLURALRULE count="+itoa(count)+")" {
			t.Errorf("Plural(2, %d) = %q", count, got)
		}
	}
	if got := l.PluralDecimal(0, "1.5"); got != "other 1.5" {
		t.Errorf("decimal: %q", got)
	}
	// Text takes "other" and "ordinal-other" like "^": the first of them in stored order.
	if got, want := l.Text(0), "other %!d(MISSING)"; got != want {
		t.Errorf("Text = %q, want %q", got, want)
	}
	if got := l.Text(1); got != "ordinal-other" {
		t.Errorf("Text = %q", got)
	}
	if got := l.Text(2); got != "op 24" { // none: the first rule
		t.Errorf("Text = %q", got)
	}
}

func TestDecimalCountReading(t *testing.T) {
	cases := []struct {
		text     string
		negative bool
		o        pluralOperands
	}{
		{"0", false, pluralOperands{}},
		{"1", false, pluralOperands{i: 1}},
		{"1.5", false, pluralOperands{i: 1, v: 1, w: 1, f: 5, t: 5}},
		{"-2.50", true, pluralOperands{i: 2, v: 2, w: 1, f: 50, t: 5}},
		{"1.000", false, pluralOperands{i: 1, v: 3, f: 0, t: 0}},
		{"0.0010", false, pluralOperands{v: 4, w: 3, f: 10, t: 1}},
		{"-0", false, pluralOperands{}},
		{"-0.00", false, pluralOperands{v: 2}},
		{"007", false, pluralOperands{i: 7}},
		{"999999999999999999.999999999999999999", false, pluralOperands{i: 999999999999999999, v: 18, w: 18,
			f: 999999999999999999, t: 999999999999999999}},
	}
	for _, tc := range cases {
		var d decimalCount
		if !d.read(tc.text) || d.operands != tc.o || d.negative != tc.negative {
			t.Errorf("%q: %+v negative %v", tc.text, d.operands, d.negative)
		}
	}
	bad := []string{"", "-", "+1", "1.", ".5", "1,5", "1e3", "1.2c3", " 1", "1 ", "--1", "1..2", "1.2.3", "١",
		"0x10", "NaN", "Inf", strings.Repeat("9", 19), "1." + strings.Repeat("0", 19), strings.Repeat("1", 1<<20)}
	for _, text := range bad {
		var d decimalCount
		if d.read(text) {
			t.Errorf("%q read as %+v", text, d.operands)
		}
	}
}

// Comparison keys with a decimal count: "=n" and ranges hold only without visible
// decimals, the rest compare the value; a count without decimals is an integer.
func TestComparisonKeysWithDecimalCounts(t *testing.T) {
	cases := []struct {
		key            string
		holds, refuses []string
	}{
		{"^", []string{"1.5", "-0.1"}, nil},
		{"=1", []string{"1", "01"}, []string{"1.0", "1.5", "-1"}},
		{"=0", []string{"0", "-0"}, []string{"0.0", "-0.0"}},
		{"<2", []string{"1.99", "-2.5", "-0.5", "0.1"}, []string{"2.0", "2.01"}},
		{"<=2", []string{"2.0", "2", "1.5", "-3.5"}, []string{"2.000001", "3.0"}},
		{">2", []string{"2.5", "2.001", "3"}, []string{"2.0", "2", "1.9", "-2.5"}},
		{">=2", []string{"2.0", "2.5"}, []string{"1.999", "-2.0"}},
		{"<0", []string{"-0.5", "-1"}, []string{"-0.0", "0.5"}},
		{"~2-4", []string{"2", "4"}, []string{"3.5", "2.0", "4.0"}},
		{"~0-63", []string{"0", "63"}, []string{"0.5", "-1"}},
	}
	for _, tc := range cases {
		op, i0, ok := parsePluralKey(tc.key)
		if !ok {
			t.Fatalf("key %q", tc.key)
		}
		for _, want := range []bool{true, false} {
			counts := tc.holds
			if !want {
				counts = tc.refuses
			}
			for _, count := range counts {
				var d decimalCount
				if !d.read(count) || d.holds(op, i0) != want {
					t.Errorf("%q for %s: holds %v", tc.key, count, !want)
				}
			}
		}
	}
	// Every key and every integer written as a decimal without decimals: as that integer.
	for _, op := range []byte{0, 1, 2, 3, 4, 5, 6, 7, 0x16, 255, 0x09, 0x0A} {
		for _, i0 := range []byte{0, 1, 2, 100, 255} {
			for n := int64(-300); n <= 600; n++ {
				var d decimalCount
				if !d.read(itoa(n)) || d.holds(op, i0) != holds(op, i0, n) {
					t.Fatalf("op %d i0 %d count %d", op, i0, n)
				}
			}
		}
	}
}

func itoa(n int64) string { return strconv.FormatInt(n, 10) }

// The fixture's Count (en: "=0" "=1" "<5" "<=5" ">=100" ">50" "~10-20"; de "=1" "^"; fr
// "=0" "=1" and a text MissingPluralRule) with decimal counts.
func TestPluralDecimal(t *testing.T) {
	c := fixture(t)
	cases := []struct {
		lang, count, want string
	}{
		{"en", "1.5", "few 1.5"},
		{"en", "-0.25", "few -0.25"},
		{"en", "5.0", "five"}, // "<=5" compares the value
		{"en", "1.0", "few 1.0"},
		{"en", "1", "one"},
		{"en", "15", "teens  15"},
		{"en", "15.5", "%!(NOPLURALRULE count=15.5)"}, // the range holds for no fraction
		{"en", "1234.5", "many 1,234.5"},
		{"en", "100.000", "many 100.000"},
		{"en", "999999999999999999.5", "many 999,999,999,999,999,999.5"},
		{"de", "1234.50", "viele 1.234,50"},
		{"de", "-1234.5", "viele -1.234,5"},
		{"de", "1.0", "viele 1,0"},
		{"de", "1234", "viele 1.234"},
		{"de-AT", "0.5", "viele 0,5"}, // de's text, the numbers of de-AT
		{"fr", "1.5", "(pas de forme)"},
		{"en", "1,5", badCount},
		{"en", strings.Repeat("1", 10000), badCount},
	}
	for _, tc := range cases {
		if got := lang(t, c, tc.lang).PluralDecimal(idCount, tc.count); got != tc.want {
			t.Errorf("%s PluralDecimal(%q) = %q, want %q", tc.lang, tc.count, got, tc.want)
		}
	}
	// Embedded translations take the same count; surplus arguments are shown.
	if got, want := lang(t, c, "de").PluralDecimal(idEmbeds, "2.5", "x"), "Hallo, Ding, viele 2,5 (2,5)%!(EXTRA string=x)"; got != want {
		t.Errorf("embedded: %q, want %q", got, want)
	}
	var none *Language
	if got := none.PluralDecimal(idCount, "1.5"); got != noLanguage {
		t.Errorf("nil language: %q", got)
	}
	// Without decimals, a decimal count renders as the integer does.
	for _, l := range []string{"en", "de", "fr", "de-AT"} {
		for _, n := range []int64{0, 1, 3, 5, 15, 21, 75, 100, 1234567, -1, -1234} {
			if got, want := lang(t, c, l).PluralDecimal(idCount, itoa(n)), lang(t, c, l).Plural(idCount, n); got != want {
				t.Errorf("%s %d: %q, Plural gives %q", l, n, got, want)
			}
		}
	}
}

func TestPluralFloat(t *testing.T) {
	en := lang(t, fixture(t), "en")
	cases := []struct {
		count    float64
		decimals int
		want     string
	}{
		{1.5, 2, "few 1.50"},
		{1.5, 0, "few 2"}, // strconv rounds half to even: 2
		{2.5, 0, "few 2"},
		{0.125, 1, "few 0.1"},
		{-0.001, 2, "few 0.00"}, // strconv writes "-0.00": zero has no sign
		{1234.5, 1, "many 1,234.5"},
		{1234.5, -3, "many 1,234"}, // fewer decimals than none: none
		{0.1, 40, "few 0.100000000000000006"},
		{1e17, 1, "many 100,000,000,000,000,000.0"},
		{1e18, 0, badCount},
		{-1e18, 0, badCount},
		{math.NaN(), 2, badCount},
		{math.Inf(1), 2, badCount},
		{math.Inf(-1), 2, badCount},
	}
	for _, tc := range cases {
		if got := en.PluralFloat(idCount, tc.count, tc.decimals); got != tc.want {
			t.Errorf("PluralFloat(%v, %d) = %q, want %q", tc.count, tc.decimals, got, tc.want)
		}
	}
}

// {{.PluralCount}} with a decimal count in the language's signs, with its flags.
func TestDecimalCountSigns(t *testing.T) {
	texts := [][]variant{
		{v(opAlways, 0, "<"+countUse+">")},
		{v(opAlways, 0, "["+countUseWith(0, 9)+"]")},
		{v(opAlways, 0, "["+countUseWith(flagMinus, 9)+"]")},
		{v(opAlways, 0, "["+countUseWith(flagZero, 9)+"]")},
		{v(opAlways, 0, "["+countUseWith(flagZero|flagPrecision, 9)+"\x05]")},
	}
	cases := []struct {
		tag, count string
		want       [5]string
	}{
		// With the zero flag the zeros fill the integer digits up to the width less the mark
		// and the decimals, grouped as the printer groups them (see the loop below).
		{"en", "1234.5", [5]string{"<1,234.5>", "[  1,234.5]", "[1,234.5  ]", "[0,001,234.5]", "[0,001,234.5]"}},
		{"en", "-1.25", [5]string{"<-1.25>", "[    -1.25]", "[-1.25    ]", "[-000,001.25]", "[-000,001.25]"}},
		{"de", "1234.5", [5]string{"<1.234,5>", "[  1.234,5]", "[1.234,5  ]", "[0.001.234,5]", "[0.001.234,5]"}},
		{"de-CH", "1234567.5", [5]string{"<1’234’567.5>", "[1’234’567.5]", "[1’234’567.5]", "[1’234’567.5]", "[1’234’567.5]"}},
		{"fr", "1234.5", [5]string{"<1\u00a0234,5>", "[  1\u00a0234,5]", "[1\u00a0234,5  ]", "[0\u00a0001\u00a0234,5]", "[0\u00a0001\u00a0234,5]"}},
		{"ar", "-1234.5", [5]string{"<\u061c-١٬٢٣٤٫٥>", "[\u061c-١٬٢٣٤٫٥]", "[\u061c-١٬٢٣٤٫٥]", "[\u061c-٠٬٠٠١٬٢٣٤٫٥]", "[\u061c-٠٬٠٠١٬٢٣٤٫٥]"}},
		{"ar", "-1.5", [5]string{"<\u061c-١٫٥>", "[    \u061c-١٫٥]", "[\u061c-١٫٥    ]", "[\u061c-٠٬٠٠٠٬٠٠١٫٥]", "[\u061c-٠٬٠٠٠٬٠٠١٫٥]"}},
		{"fa", "0.05", [5]string{"<۰٫۰۵>", "[     ۰٫۰۵]", "[۰٫۰۵     ]", "[۰۰۰٬۰۰۰٫۰۵]", "[۰۰۰٬۰۰۰٫۰۵]"}},
		{"hi", "1234567.5", [5]string{"<12,34,567.5>", "[12,34,567.5]", "[12,34,567.5]", "[12,34,567.5]", "[12,34,567.5]"}},
		{"hi", "1234.5", [5]string{"<1,234.5>", "[  1,234.5]", "[1,234.5  ]", "[00,01,234.5]", "[00,01,234.5]"}},
	}
	for _, tc := range cases {
		l := languageBuilt(tc.tag, nil, texts...)
		for k, want := range tc.want {
			if got := l.PluralDecimal(TransIndex(k), tc.count); got != want {
				t.Errorf("%s %s text %d: got %q, want %q", tc.tag, tc.count, k, got, want)
			}
		}
	}
	// Zero-padded, a decimal count reads as the printer writes the same value as a float
	// with as many decimals, and a count without decimals as it writes a whole count.
	padded := make([][]variant, 0, 3)
	for _, width := range []byte{5, 11, 16} {
		padded = append(padded, []variant{v(opAlways, 0, countUseWith(flagZero, width))})
	}
	for _, tag := range []string{"en", "de", "fr", "ar", "hi"} {
		l := languageBuilt(tag, nil, padded...)
		for _, count := range []string{"1234.5", "-1234.5", "0.05", "-1.25", "1234567.125", "1234"} {
			value, _ := strconv.ParseFloat(count, 64)
			decimals := 0
			if dot := strings.IndexByte(count, '.'); dot >= 0 {
				decimals = len(count) - dot - 1
			}
			for k, width := range []int{5, 11, 16} {
				want := l.printer.Sprintf("%0*.*f", width, decimals, value)
				if decimals == 0 {
					want = l.printer.Sprintf("%0*d", width, int64(value))
				}
				if got := l.PluralDecimal(TransIndex(k), count); got != want {
					t.Errorf("%s %s width %d: got %q, the printer writes %q", tag, count, width, got, want)
				}
			}
		}
	}
	for _, tag := range []string{"en", "de", "ar", "fa", "my", "und"} {
		l := languageBuilt(tag, nil)
		if s := l.decimalSymbols(); s.point == "" || s.digits[9] == "" {
			t.Errorf("%s: signs %+v", tag, *s)
		}
	}
}

// Names of a made-up language, to see each conversion take its name.
var testNames = &dateNames{
	months:            [12]string{"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10", "M11", "M12"},
	monthsAbbreviated: [12]string{"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10", "m11", "m12"},
	days:              [7]string{"D0", "D1", "D2", "D3", "D4", "D5", "D6"},
	daysAbbreviated:   [7]string{"d0", "d1", "d2", "d3", "d4", "d5", "d6"},
	am:                "VORM.", pm: "NACHM.",
}

func TestStrftimeNames(t *testing.T) {
	morning := time.Date(2009, 11, 1, 0, 5, 3, 0, time.UTC)
	afternoon := time.Date(2024, 3, 5, 14, 7, 9, 0, time.FixedZone("CET", 3600))
	cases := []struct {
		at         time.Time
		spec, want string
	}{
		{morning, "%a|%A|%b|%h|%B|%p|%P", "d0|D0|m11|m11|M11|VORM.|vorm."},
		{afternoon, "%a|%A|%b|%h|%B|%p|%P", "d2|D2|m3|m3|M3|NACHM.|nachm."},
		{afternoon, "%c", "d2 m3  5 14:07:09 2024"},
		// Numbers stay as they are.
		{afternoon, "%Y-%m-%d %e %H %I %j %u %w %y %C %Z %z %F %T %D %%", "2024-03-05  5 14 02 065 2 2 24 20 CET +0100 2024-03-05 14:07:09 03/05/24 %"},
	}
	for _, tc := range cases {
		if got := string(appendStrftime(nil, tc.at, []byte(tc.spec), testNames)); got != tc.want {
			t.Errorf("%q: got %q, want %q", tc.spec, got, tc.want)
		}
	}
	// Without names, English; %c as before.
	if got := string(appendStrftime(nil, afternoon, []byte("%c|%P"), nil)); got != "Tue Mar  5 14:07:09 2024|pm" {
		t.Errorf("English: %q", got)
	}
}

// A DateTime use takes the names of the language asked, also in a fallback's text.
func TestDateNamesOfTheLanguageAsked(t *testing.T) {
	use := string([]byte{recordIntroducer, 1, typeDateTime, 5}) + "%A %p"
	padded := string([]byte{recordIntroducer, 1, typeDateTime | flagWidth, 12, 5}) + "%a %P"
	base := languageBuilt("en", nil, []variant{v(opAlways, 0, use+"|"+padded)})
	asked := languageBuilt("de", base, nil)
	asked.names = testNames
	base.catalog.dict.vars[0], asked.catalog.dict.vars[0] = 1, 1
	at := time.Date(2024, 3, 5, 14, 7, 9, 0, time.UTC)
	if got, want := asked.Text(0, at), "D2 NACHM.|   d2 nachm."; got != want {
		t.Errorf("asked: %q, want %q", got, want)
	}
	if got, want := base.Text(0, at), "Tuesday PM|      Tue pm"; got != want {
		t.Errorf("English: %q, want %q", got, want)
	}
}

// One call through more languages than it remembers categories of: each language's text
// is still chosen by its own rules.
func TestCategoriesOfManyLanguagesInOneCall(t *testing.T) {
	tags := []string{"en", "fr", "cs", "ar", "pl", "ru"}
	var all []variant
	for c := categoryZero; c <= categoryOther; c++ {
		all = append(all, cardinal(c, ""))
	}
	var top string
	for round := 0; round < 2; round++ {
		for k := range tags {
			top += embedRecord(byte(k)) + " "
		}
	}
	var l *Language
	for k, tag := range tags {
		translations := make([][]variant, len(tags)+1)
		translations[k] = make([]variant, len(all))
		for j, vr := range all {
			translations[k][j] = v(vr.op, vr.i0, tag+":"+pluralCategory(vr.i0).String())
		}
		if k == len(tags)-1 {
			translations[len(tags)] = []variant{v(opAlways, 0, top)}
		}
		l = languageBuilt(tag, l, translations...)
	}
	for _, n := range []int64{0, 1, 2, 3, 5, 11, 21, 102, 1000000} {
		var want string
		for round := 0; round < 2; round++ {
			for _, tag := range tags {
				rules, _ := pluralRulesFor(tag, false)
				want += tag + ":" + rules.category(operandsOfInt(n)).String() + " "
			}
		}
		if got := l.Plural(TransIndex(len(tags)), n); got != want {
			t.Errorf("%d:\n got %q\nwant %q", n, got, want)
		}
	}
}

// CLDR's names in a language's DateTime uses; English where CLDR has none.
func TestLocalizedDates(t *testing.T) {
	spec := "%a|%A|%b|%B|%p|%P|%c"
	use := string([]byte{recordIntroducer, 1, typeDateTime, byte(len(spec))}) + spec
	at := time.Date(2024, 3, 5, 14, 7, 9, 0, time.UTC)
	cases := []struct{ tag, want string }{
		{"de", "Di.|Dienstag|März|März|PM|pm|Di. März  5 14:07:09 2024"},
		{"de-AT", "Di.|Dienstag|März|März|PM|pm|Di. März  5 14:07:09 2024"},
		{"ru", "вт|вторник|мар.|марта|PM|pm|вт мар.  5 14:07:09 2024"},
		{"fr", "mar.|mardi|mars|mars|PM|pm|mar. mars  5 14:07:09 2024"},
		{"ja", "火|火曜日|3月|3月|午後|午後|火 3月  5 14:07:09 2024"},
		{"ar", "الثلاثاء|الثلاثاء|مارس|مارس|م|م|الثلاثاء مارس  5 14:07:09 2024"}, // ASCII digits
		{"en-GB", "Tue|Tuesday|Mar|March|pm|pm|Tue Mar  5 14:07:09 2024"},
		{"en", "Tue|Tuesday|Mar|March|PM|pm|Tue Mar  5 14:07:09 2024"},
		{"co", "Tue|Tuesday|Mar|March|PM|pm|Tue Mar  5 14:07:09 2024"}, // no CLDR names
	}
	for _, tc := range cases {
		l := languageBuilt(tc.tag, nil, []variant{v(opAlways, 0, use)})
		l.catalog.dict.vars[0] = 1
		if got := l.Text(0, at); got != tc.want {
			t.Errorf("%s: got %q, want %q", tc.tag, got, tc.want)
		}
	}
	if got := string(appendStrftime(nil, at.Add(-12*time.Hour), []byte("%p %P"), dateNamesFor("ja"))); got != "午前 午前" {
		t.Errorf("ja morning: %q", got)
	}
}

// %c keeps the English layout, with its four-digit years, in every language.
func TestLocalDateTimeLayout(t *testing.T) {
	for _, year := range []int{5, 2024, 12345} {
		at := time.Date(year, 3, 5, 14, 7, 9, 0, time.UTC)
		english := string(appendStrftime(nil, at, []byte("%c"), nil))
		if got := string(appendStrftime(nil, at, []byte("%c"), dateNamesFor("en"))); got != english {
			t.Errorf("%d: %q, English %q", year, got, english)
		}
	}
}
