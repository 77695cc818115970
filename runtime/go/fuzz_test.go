package translate

import (
	"os"
	"testing"
	"time"
)

// FuzzLoadFiles feeds one input to every reader: as a dictionary, a variable dictionary
// and a translation file against the fixture dictionary, plain and through gunzip. An
// accepted translation file is rendered in full. Nothing may panic or hang; the corpus in
// testdata/fuzz/FuzzLoadFiles is replayed by every ordinary test run.
func FuzzLoadFiles(f *testing.F) {
	for _, name := range []string{"dictionary.gtr", "variables.gtr", "en.gtr", "de-AT.gtr"} {
		data, err := os.ReadFile("testdata/compiled/" + name)
		if err != nil {
			f.Fatal(err)
		}
		f.Add(data)
	}
	gz, err := os.ReadFile("testdata/compiled-gz/en.gtr.gz")
	if err != nil {
		f.Fatal(err)
	}
	f.Add(gz)
	dictData, err := os.ReadFile("testdata/compiled/dictionary.gtr")
	if err != nil {
		f.Fatal(err)
	}
	varsData, err := os.ReadFile("testdata/compiled/variables.gtr")
	if err != nil {
		f.Fatal(err)
	}
	// Arguments of every kind of record: a hostile text may give any variable any type.
	at := time.Date(2024, 3, 5, 14, 7, 9, 0, time.UTC)
	f.Fuzz(func(t *testing.T, data []byte) {
		for _, input := range [][]byte{data, nil} {
			if input == nil {
				var err error
				if input, err = gunzip(data, maxTranslationFileBytes); err != nil {
					return
				}
			}
			if d, err := parseDictionary(input); err == nil {
				_ = parseVariables(varsData, d)
			}
			d, err := parseDictionary(dictData)
			if err != nil {
				t.Fatal(err)
			}
			_ = parseVariables(input, d)
			if err := parseVariables(varsData, d); err != nil {
				t.Fatal(err)
			}
			tf, err := parseTranslation(input, d)
			if err != nil {
				continue
			}
			c := &Catalog{dict: d}
			l := newLanguage(c, tf)
			l.fallback = l
			for id := TransIndex(0); id <= TransIndex(len(d.ids)); id++ {
				l.Plural(id, int64(id)-1, "s", 1, 2, at, TransIndex(1), 2.5)
				l.Text(id)
			}
		}
	})
}
