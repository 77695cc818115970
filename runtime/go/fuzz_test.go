package translate

import (
	"encoding/binary"
	"os"
	"testing"
	"testing/fstest"
	"time"
)

// FuzzLoadFiles feeds one input to every reader as the loader reads a file, plain and
// gzip: as a dictionary, a variable dictionary and a translation file against the fixture
// dictionary. An accepted translation file is rendered in full. Nothing may panic or hang,
// and what a reader allocates follows the bytes it read and kept, never the sizes the input
// claims; the corpus in testdata/fuzz/FuzzLoadFiles is replayed by every ordinary test run.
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
	// A translation file whose header claims two gigabytes of strings, plain and gzip.
	claiming, err := os.ReadFile("testdata/compiled/de-AT.gtr")
	if err != nil {
		f.Fatal(err)
	}
	binary.LittleEndian.PutUint32(claiming[16:], 2_000_000_000)
	f.Add(claiming)
	f.Add(gzipped(claiming))
	// A gzip header, and holes behind it.
	f.Add(append(gz[:10:10], make([]byte, 100)...))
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
		d, err := parseDictionary(dictData)
		if err != nil {
			t.Fatal(err)
		}
		if err := parseVariables(varsData, d); err != nil {
			t.Fatal(err)
		}
		for _, name := range []string{"input.gtr", "input.gtr.gz"} {
			fsys := fstest.MapFS{name: {Data: data}}
			file := compiledFile{name: name, shown: name, gzip: name == "input.gtr.gz"}
			read := func(what string, limit uint64, s byteSink, kept func() int, parse func()) {
				got := allocated(func() {
					if readCompiled(fsys, ".", file, "file", limit, s) == nil {
						parse()
					}
				})
				if most := fuzzAllocationBound(len(data), kept()); got > most {
					t.Errorf("%s as %s: %d bytes allocated for %d read and %d kept, above %d", name, what, got, len(data), kept(), most)
				}
			}
			dictFile := newSizedFile(dictHeaderSize, dictionaryFileSize)
			var parsed *dictionary
			read("a dictionary", maxDictionaryFileBytes, dictFile, func() int { return len(dictFile.data) },
				func() { parsed, _ = parseDictionary(dictFile.data) })
			if parsed != nil {
				_ = parseVariables(varsData, parsed)
			}
			vars := newVariablesFile(len(d.ids))
			read("a variable dictionary", maxVariableFileBytes, vars, func() int { return 0 }, func() { _ = vars.result() })
			transFile := newSizedFile(transHeaderSize, func(data []byte) (uint64, uint64) { return translationFileSize(data, d) })
			var tf *translationFile
			read("a translation file", maxTranslationFileBytes, transFile, func() int { return len(transFile.data) },
				func() {
					if tf, err = parseTranslation(transFile.data, d); err != nil {
						tf = nil
					}
				})
			if tf == nil {
				continue
			}
			c := &Catalog{dict: d}
			l := newLanguage(c, tf)
			l.fallback = l
			for id := TransIndex(0); id <= TransIndex(len(d.ids)); id++ {
				l.Plural(id, int64(id)-1, "s", 1, 2, at, TransIndex(1), 2.5)
				l.PluralDecimal(id, "-21.50", "s", 1, 2, at, TransIndex(1), 2.5)
				l.Text(id)
			}
		}
	})
}

// fuzzAllocationBound is the most that reading and parsing a file of size bytes, of which
// kept are kept (decompressed), may allocate: a few times each, for the records decoded
// from them, and room for the readers' buffers and decompressors.
func fuzzAllocationBound(size, kept int) uint64 {
	return 64*uint64(kept) + 4*uint64(size) + 2<<20
}
