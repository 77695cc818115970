// End to end: zavrin compiled tests/data/runtime into compiled-plain/ (.gtr) and
// compiled-gzip/ (.gtr.gz, embedded below) and its constants into const/; every translation
// of every language renders as the table says. The test that runs zavrin first and then
// this test is GoRuntimeEndToEnd in tests/go_runtime_test.cpp.
package runtimee2e

import (
	"embed"
	"reflect"
	"testing"
	"time"

	"golang.org/x/text/currency"
	"zavrin.dev/translate"

	"zavrin.test/runtimee2e/const/Formats"
	"zavrin.test/runtimee2e/const/Shop"
)

//go:embed compiled-gzip
var compiledGzip embed.FS

// noCount renders with Text instead of Plural.
const noCount = int64(-1 << 63)

var languages = []string{"de", "de-CH", "en", "fr"}

// One rendering of one ID in every language: de-CH falls back to de and de to en; fr falls
// back to en directly.
type row struct {
	id    translate.TransIndex
	count int64
	vars  []any
	want  map[string]string
}

func rows() []row {
	when := time.Date(2024, time.March, 5, 14, 7, 9, 0, time.FixedZone("CET", 3600))
	same := func(text string) map[string]string {
		return map[string]string{"de": text, "de-CH": text, "en": text, "fr": text}
	}
	return []row{
		{Shop.Name, noCount, nil, map[string]string{
			"de": "Eckladen", "de-CH": "Quartierladen", "en": "Corner Shop", "fr": "Épicerie du coin"}},

		// "=", "^" and "<=", with the count grouped by the asked language.
		{Shop.Apples, 0, nil, map[string]string{
			"de": "Keine Äpfel", "de-CH": "Keine Äpfel", "en": "No apples", "fr": "0 pomme"}},
		{Shop.Apples, 1, nil, map[string]string{
			"de": "Ein Apfel", "de-CH": "Ein Apfel", "en": "One apple", "fr": "1 pomme"}},
		{Shop.Apples, 2, nil, map[string]string{
			"de": "2 Äpfel", "de-CH": "2 Äpfel", "en": "2 apples", "fr": "2 pommes"}},
		{Shop.Apples, 1234, nil, map[string]string{
			"de": "1.234 Äpfel", "de-CH": "1’234 Äpfel", "en": "1,234 apples", "fr": "1\u00a0234 pommes"}},
		// Without a count: the "^" rule, and PluralCount shows that it is missing.
		{Shop.Apples, noCount, nil, map[string]string{
			"de": "%!d(MISSING) Äpfel", "de-CH": "%!d(MISSING) Äpfel", "en": "%!d(MISSING) apples",
			"fr": "%!d(MISSING) pommes"}},

		// Every operator in en; the first rule that holds wins (">=100" before ">20").
		// For 10 to 20 fr has no rule and renders its MissingPluralRule text; de-CH's
		// MissingPluralRule "^" names a rule its translation lacks, so de answers.
		{Shop.Crates, -3, nil, map[string]string{
			"de": "-3 Kiste", "de-CH": "-3 Harass", "en": "Fewer than two crates (-3)", "fr": "-3 caisse"}},
		{Shop.Crates, 1, nil, map[string]string{
			"de": "1 Kiste", "de-CH": "1 Harass", "en": "Fewer than two crates (1)", "fr": "1 caisse"}},
		{Shop.Crates, 2, nil, map[string]string{
			"de": "2 Kisten", "de-CH": "2 Harasse", "en": "A few crates", "fr": "2 caisses"}},
		{Shop.Crates, 4, nil, map[string]string{
			"de": "4 Kisten", "de-CH": "4 Harasse", "en": "A few crates", "fr": "4 caisses"}},
		{Shop.Crates, 5, nil, map[string]string{
			"de": "5 Kisten", "de-CH": "5 Harasse", "en": "Five to nine crates", "fr": "5 caisses"}},
		{Shop.Crates, 9, nil, map[string]string{
			"de": "9 Kisten", "de-CH": "9 Harasse", "en": "Five to nine crates", "fr": "9 caisses"}},
		{Shop.Crates, 10, nil, map[string]string{
			"de": "10 Kisten", "de-CH": "10 Kisten", "en": "Ten crates", "fr": "(pas de texte pour ce nombre)"}},
		{Shop.Crates, 11, nil, map[string]string{
			"de": "11 Kisten", "de-CH": "11 Kisten", "en": "(no text for this number)",
			"fr": "(pas de texte pour ce nombre)"}},
		{Shop.Crates, 20, nil, map[string]string{
			"de": "20 Kisten", "de-CH": "20 Kisten", "en": "(no text for this number)",
			"fr": "(pas de texte pour ce nombre)"}},
		{Shop.Crates, 21, nil, map[string]string{
			"de": "21 Kisten", "de-CH": "21 Kisten", "en": "More than twenty crates",
			"fr": "(pas de texte pour ce nombre)"}},
		{Shop.Crates, 100, nil, map[string]string{
			"de": "100 Kisten", "de-CH": "100 Kisten", "en": "A hundred crates or more",
			"fr": "(pas de texte pour ce nombre)"}},
		{Shop.Crates, 5000, nil, map[string]string{
			"de": "5.000 Kisten", "de-CH": "5’000 Kisten", "en": "A hundred crates or more",
			"fr": "(pas de texte pour ce nombre)"}},

		// Embedded translations render in the asked language, whichever language's text
		// holds the reference.
		{Shop.Welcome, noCount, []any{"Ada"}, map[string]string{
			"de": "Willkommen im Eckladen, Ada!", "de-CH": "Willkommen im Quartierladen, Ada!",
			"en": "Welcome to Corner Shop, Ada!", "fr": "Welcome to Épicerie du coin, Ada!"}},
		// ... and with the same count.
		{Shop.Basket, 1, nil, map[string]string{
			"de": "Korb: Ein Apfel", "de-CH": "Korb: Ein Apfel", "en": "Basket: One apple",
			"fr": "Panier : 1 pomme"}},
		{Shop.Basket, 3, nil, map[string]string{
			"de": "Korb: 3 Äpfel", "de-CH": "Korb: 3 Äpfel", "en": "Basket: 3 apples",
			"fr": "Panier : 3 pommes"}},
		{Shop.Pick, noCount, []any{Shop.Name}, map[string]string{
			"de": "Ihre Wahl: Eckladen", "de-CH": "Ihre Wahl: Quartierladen",
			"en": "You picked: Corner Shop", "fr": "Votre choix : Épicerie du coin"}},
		{Shop.Pick, 0, []any{Shop.Apples}, map[string]string{
			"de": "Ihre Wahl: Keine Äpfel", "de-CH": "Ihre Wahl: Keine Äpfel",
			"en": "You picked: No apples", "fr": "Votre choix : 0 pomme"}},
		{Shop.Shortcut, noCount, nil, map[string]string{
			"de": "Mit ⌘+S speichern", "de-CH": "Mit ⌘+S speichern", "en": "Press ⌘+S to save",
			"fr": "Press ⌘+S to save"}},

		// Formats.Integers is English everywhere: de lacks it, so de-CH reaches en in two steps.
		{Formats.Integers, noCount, []any{42, 5, 8, 255, 255},
			same("[   42][42   ][00042][00000101][10][ff][  FF]")},
		{Formats.Integers, noCount, []any{-42, uint8(2), int64(64), 0xbeef, 0xbeef},
			same("[  -42][-42  ][-0042][00000010][100][beef][BEEF]")},
		{Formats.Reals, noCount, []any{1234.5678, 3.14159},
			same("[1.234568e+03][1.23e+03][3.141590][    3.14][3.1     ][0003.142]")},
		{Formats.Others, noCount, []any{"Ada", true, []int{1, 2}},
			same("[   Ada][Ada   ][Ada][true][[1 2]]")},
		{Formats.Others, noCount, []any{"Zavrin Notes", false, nil},
			same("[Zavrin Notes][Zavrin Notes][Zav][false][<nil>]")},

		// Digit grouping, decimal separator and currency symbol of the asked language.
		{Formats.Grouped, 1000, []any{1234567, 1234567.891, currency.EUR.Amount(1234.5)}, map[string]string{
			"de":    "[1.234.567][1.234.567,89][€ 1.234,50][1.000]",
			"de-CH": "[1’234’567][1’234’567.89][EUR 1’234.50][1’000]",
			"en":    "[1,234,567][1,234,567.89][€ 1,234.50][1,000]",
			"fr":    "[1\u00a0234\u00a0567][1\u00a0234\u00a0567,89][€ 1\u00a0234,50][1\u00a0000]"}},

		// The names of the language asked (CLDR's), also in en's text that fr takes.
		{Formats.Stamp, noCount, []any{when}, map[string]string{
			"de":    "[05.03.2024 14:07:09][Di. Dienstag März März  5 065 24][02 PM CET +0100 % %Q]",
			"de-CH": "[05.03.2024 14:07:09][Di. Dienstag März März  5 065 24][02 PM CET +0100 % %Q]",
			"en":    "[2024-03-05 14:07:09][Tue Tuesday Mar March  5 065 24][02 PM CET +0100 % %Q]",
			"fr":    "[2024-03-05 14:07:09][mar. mardi mars mars  5 065 24][02 PM CET +0100 % %Q]"}},

		// Faults show in the text: a missing, a wrong-kind and a surplus argument.
		{Shop.Welcome, noCount, nil, map[string]string{
			"de": "Willkommen im Eckladen, %!s(MISSING)!", "de-CH": "Willkommen im Quartierladen, %!s(MISSING)!",
			"en": "Welcome to Corner Shop, %!s(MISSING)!", "fr": "Welcome to Épicerie du coin, %!s(MISSING)!"}},
		{Formats.Stamp, noCount, []any{"yesterday"},
			same("[%!v(string=yesterday)][%!v(string=yesterday)][%!v(string=yesterday)]")},
		{Shop.Name, noCount, []any{3}, map[string]string{
			"de": "Eckladen%!(EXTRA int=3)", "de-CH": "Quartierladen%!(EXTRA int=3)",
			"en": "Corner Shop%!(EXTRA int=3)", "fr": "Épicerie du coin%!(EXTRA int=3)"}},
	}
}

func catalogs(t *testing.T) map[string]*translate.Catalog {
	plain, err := translate.Load("compiled-plain", "en")
	if err != nil {
		t.Fatalf("Load: %v", err)
	}
	gzip, err := translate.LoadFS(compiledGzip, "compiled-gzip", "en")
	if err != nil {
		t.Fatalf("LoadFS: %v", err)
	}
	return map[string]*translate.Catalog{"plain": plain, "gzip (embedded)": gzip}
}

func TestEveryTranslationOfEveryLanguage(t *testing.T) {
	table := rows()
	covered := map[translate.TransIndex]bool{}
	for _, r := range table {
		covered[r.id] = true
	}
	// Formats.Stamp is the dictionary's last ID.
	for id := translate.TransIndex(0); id <= Formats.Stamp; id++ {
		if !covered[id] {
			t.Errorf("ID %d has no row", id)
		}
	}
	for name, catalog := range catalogs(t) {
		if got := catalog.Languages(); !reflect.DeepEqual(got, languages) {
			t.Fatalf("%s: Languages() = %q", name, got)
		}
		for _, r := range table {
			for _, identifier := range languages {
				lang, ok := catalog.Language(identifier)
				if !ok {
					t.Fatalf("%s: no language %q", name, identifier)
				}
				var got string
				if r.count == noCount {
					got = lang.Text(r.id, r.vars...)
				} else {
					got = lang.Plural(r.id, r.count, r.vars...)
				}
				if want := r.want[identifier]; got != want {
					t.Errorf("%s %s id %d count %d %v:\n got %q\nwant %q", name, identifier, r.id, r.count, r.vars, got, want)
				}
			}
		}
	}
}

func TestMatchPicksTheCompiledLanguages(t *testing.T) {
	for name, catalog := range catalogs(t) {
		for _, c := range []struct {
			preferred []string
			want      string
		}{
			{[]string{"de-CH"}, "de-CH"},
			{[]string{"de-AT"}, "de"},
			{[]string{"fr-CA", "en"}, "fr"},
			{[]string{"ja", "fr"}, "fr"},
			{[]string{"fr-CH, fr;q=0.9, en;q=0.8"}, "fr"},
			{[]string{"ja"}, "en"},
			{nil, "en"},
		} {
			if got := catalog.Match(c.preferred...).Identifier(); got != c.want {
				t.Errorf("%s: Match(%q) = %s, want %s", name, c.preferred, got, c.want)
			}
		}
	}
}
