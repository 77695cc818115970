package translate

import (
	"strconv"
	"testing"
)

// Translation IDs of the catalog of plural categories (testdata/plurals).
const (
	idFiles TransIndex = iota
	idDistance
	idPlace
	idTrip
	idUpdated
)

func pluralFixture(t testing.TB) *Catalog { return loadFixture(t, "testdata/compiled-plurals") }

// Russian, Polish and Arabic choose by the last digits of every count; 1.5 is "other" in
// all three.
func TestCategoriesByLastDigits(t *testing.T) {
	l := func(id string) *Language { return lang(t, pluralFixture(t), id) }
	ru, pl, ar := l("ru"), l("pl"), l("ar")
	cases := []struct {
		count      string
		ru, pl, ar string
	}{
		{"0", "Нет файлов", "0 plików", "لا ملفات"},
		{"1", "1 файл", "1 plik", "ملف واحد"},
		{"2", "2 файла", "2 pliki", "ملفان"},
		{"5", "5 файлов", "5 plików", "٥ ملفات"},
		{"11", "11 файлов", "11 plików", "١١ ملفًا"},
		{"21", "21 файл", "21 plików", "٢١ ملفًا"},
		{"22", "22 файла", "22 pliki", "٢٢ ملفًا"},
		{"25", "25 файлов", "25 plików", "٢٥ ملفًا"},
		{"101", "101 файл", "101 plików", "١٠١ ملف"},
		{"111", "111 файлов", "111 plików", "١١١ ملفًا"},
		{"1001", "1\u00a0001 файл", "1\u00a0001 plików", "١٬٠٠١ ملف"},
		{"1002", "1\u00a0002 файла", "1\u00a0002 pliki", "١٬٠٠٢ ملف"},
		{"1011", "1\u00a0011 файлов", "1\u00a0011 plików", "١٬٠١١ ملفًا"},
		{"1021", "1\u00a0021 файл", "1\u00a0021 plików", "١٬٠٢١ ملفًا"},
		{"1000000", "1\u00a0000\u00a0000 файлов", "1\u00a0000\u00a0000 plików", "١٬٠٠٠٬٠٠٠ ملف"},
		{"-21", "-21 файл", "-21 plików", "\u061c-٢١ ملفًا"},
		{"1.5", "1,5 файла", "1,5 pliku", "١٫٥ ملف"},
	}
	for _, tc := range cases {
		for _, got := range []struct {
			lang *Language
			want string
		}{{ru, tc.ru}, {pl, tc.pl}, {ar, tc.ar}} {
			if s := got.lang.PluralDecimal(idFiles, tc.count); s != got.want {
				t.Errorf("%s %s: got %q, want %q", got.lang.Identifier(), tc.count, s, got.want)
			}
			if n, err := strconv.ParseInt(tc.count, 10, 64); err == nil {
				if s := got.lang.Plural(idFiles, n); s != got.want {
					t.Errorf("%s Plural(%d): got %q, want %q", got.lang.Identifier(), n, s, got.want)
				}
			}
		}
	}
}

// A text is chosen by the rules of the language whose text it is: de-AT falls back to ru
// for Files and has its own Distance, and en's Trip embeds both in one call.
func TestCategoriesOfTheLanguageWhoseTextIsRendered(t *testing.T) {
	c := pluralFixture(t)
	cases := []struct {
		lang  string
		id    TransIndex
		count string
		want  string
	}{
		{"de-AT", idFiles, "21", "21 файл"},      // ru one; by German rules "other", 21 файла
		{"de-AT", idFiles, "5", "5 файлов"},      // ru many
		{"de-AT", idFiles, "1.5", "1,5 файла"},   // ru other
		{"de-AT", idDistance, "21", "21 Meilen"}, // German other; by Russian rules "one"
		{"de-AT", idDistance, "1", "1 Meile"},
		{"de-AT", idTrip, "21", "21 Meilen, 21 файл"},
		{"de-AT", idTrip, "1001", "1\u00a0001 Meilen, 1\u00a0001 файл"}, // the numbers of de-AT
		{"ru", idTrip, "21", "21 километр, 21 файл"},
		{"ru", idTrip, "1.5", "1,5 километра, 1,5 файла"},
		{"en", idTrip, "1", "1 kilometre, 1 file"},
		{"en", idTrip, "21", "21 kilometres, 21 files"},
		// Ordinals; ru, which lacks Place, takes en's text by en's rules.
		{"en", idPlace, "1", "1st"}, {"en", idPlace, "2", "2nd"}, {"en", idPlace, "3", "3rd"},
		{"en", idPlace, "4", "4th"}, {"en", idPlace, "11", "11th"}, {"en", idPlace, "12", "12th"},
		{"en", idPlace, "13", "13th"}, {"en", idPlace, "21", "21st"}, {"en", idPlace, "22", "22nd"},
		{"en", idPlace, "23", "23rd"}, {"en", idPlace, "111", "111th"}, {"en", idPlace, "1001", "1,001st"},
		{"en", idPlace, "-2", "-2nd"},
		{"ru", idPlace, "2", "2nd"},
		// CLDR's operands of a decimal count.
		{"en", idDistance, "1.5", "1.5 kilometres"},
		{"en", idDistance, "1.0", "1.0 kilometres"}, // visible decimals: not "one"
		{"fr", idDistance, "1.5", "1,5 kilomètre"},
		{"fr", idDistance, "0", "0 kilomètre"},
		{"fr", idDistance, "2", "2 kilomètres"},
		{"fr", idDistance, "1000000", "1\u00a0000\u00a0000 de kilomètres"},
		{"cs", idDistance, "1.5", "1,5 kilometru"},
		{"cs", idDistance, "1.0", "1,0 kilometru"}, // v is 1: not "one"
		{"fr", idDistance, "1.0", "1,0 kilomètre"},
		{"cs", idDistance, "3", "3 kilometry"},
		{"cs", idDistance, "5", "5 kilometrů"},
		{"ja", idFiles, "2", "2 個のファイル"},
	}
	for _, tc := range cases {
		l := lang(t, c, tc.lang)
		if got := l.PluralDecimal(tc.id, tc.count); got != tc.want {
			t.Errorf("%s %d %s: got %q, want %q", tc.lang, tc.id, tc.count, got, tc.want)
		}
		if n, err := strconv.ParseInt(tc.count, 10, 64); err == nil {
			if got := l.Plural(tc.id, n); got != tc.want {
				t.Errorf("%s Plural(%d, %d): got %q, want %q", tc.lang, tc.id, n, got, tc.want)
			}
		}
	}
	// Without a count: "other", the first rule that holds for every count.
	for _, tc := range []struct{ lang, want string }{
		{"de-AT", "%!d(MISSING) файла"}, {"en", "%!d(MISSING) files"}, {"ar", "%!d(MISSING) ملف"},
	} {
		if got := lang(t, c, tc.lang).Text(idFiles); got != tc.want {
			t.Errorf("%s Text: got %q, want %q", tc.lang, got, tc.want)
		}
	}
}
