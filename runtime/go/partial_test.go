package translate

import (
	"encoding/binary"
	"errors"
	"os"
	"path/filepath"
	"reflect"
	"strings"
	"testing"
	"testing/fstest"
)

// withChanges is a copy of fsys with the files of changes replaced (nil removes one).
func withChanges(fsys fstest.MapFS, changes map[string][]byte) fstest.MapFS {
	out := fstest.MapFS{}
	for k, v := range fsys {
		out[k] = v
	}
	for name, data := range changes {
		if data == nil {
			delete(out, name)
		} else {
			out[name] = &fstest.MapFile{Data: data}
		}
	}
	return out
}

// reencoded is the fixture's translation file name, parsed, changed and written again.
func reencoded(t *testing.T, base fstest.MapFS, name string, change func(*translationFile)) []byte {
	t.Helper()
	d, err := parseDictionary(base["dictionary.gtr"].Data)
	if err != nil {
		t.Fatal(err)
	}
	f, err := parseTranslation(base[name].Data, d)
	if err != nil {
		t.Fatal(err)
	}
	change(f)
	return encodeTranslation(f, d.hash)
}

// chains describes every loaded language as "id>fallback", in identifier order.
func chains(c *Catalog) string {
	var out []string
	for _, id := range c.Languages() {
		l, _ := c.Language(id)
		out = append(out, id+">"+l.Fallback().Identifier())
	}
	return strings.Join(out, " ")
}

func TestPartialLoadLeavesOutBadLanguages(t *testing.T) {
	base := copyDir(t, "testdata/compiled")
	gzDir := copyDir(t, "testdata/compiled-gz")
	deAT := base["de-AT.gtr"].Data
	frGz := gzDir["fr.gtr.gz"].Data
	flipped := func(data []byte, at int) []byte {
		out := append([]byte(nil), data...)
		out[at] ^= 1
		return out
	}
	withFallback := func(name, fallback string) []byte {
		return reencoded(t, base, name, func(f *translationFile) { f.fallbackName = fallback })
	}
	// de made for another dictionary: its settings still say where it falls back to.
	staleDeToFr := flipped(withFallback("de.gtr", "fr"), 25)
	hugeClaim := append(append([]byte(nil), frGz[:len(frGz)-4]...), binary.LittleEndian.AppendUint32(nil, 0xFFFFFFF0)...)

	type leftOut struct {
		kind ErrorKind
		file string
	}
	cases := []struct {
		name    string
		fsys    fstest.MapFS
		changes map[string][]byte
		chains  string // what loads, and where each falls back to
		leftOut []leftOut
		// render is de-AT's Count for 1 where de-AT loads: "eins" from de, "one" from en,
		// "un" from fr.
		render string
	}{
		{"truncated", base, map[string][]byte{"de-AT.gtr": deAT[:len(deAT)-1]},
			"de>en en>en fr>en", []leftOut{{CorruptFile, "de-AT.gtr"}}, ""},
		{"corrupt gzip", gzDir, map[string][]byte{"fr.gtr.gz": flipped(frGz, len(frGz)-8)},
			"de>en de-AT>de en>en", []leftOut{{CorruptFile, "fr.gtr.gz"}}, "eins"},
		{"over-large", gzDir, map[string][]byte{"fr.gtr.gz": hugeClaim},
			"de>en de-AT>de en>en", []leftOut{{CorruptFile, "fr.gtr.gz"}}, "eins"},
		{"made for another dictionary", base, map[string][]byte{"de-AT.gtr": flipped(deAT, 25)},
			"de>en en>en fr>en", []leftOut{{DictionaryMismatch, "de-AT.gtr"}}, ""},
		{"identifier differs from the file name", base, map[string][]byte{"it.gtr": base["fr.gtr"].Data},
			"de>en de-AT>de en>en fr>en", []leftOut{{CorruptFile, "it.gtr"}}, "eins"},
		{"fallback names no language", base, map[string][]byte{"de-AT.gtr": withFallback("de-AT.gtr", "xx")},
			"de>en en>en fr>en", []leftOut{{FallbackFailed, "de-AT.gtr"}}, ""},
		{"fallback loop", base, map[string][]byte{"de.gtr": withFallback("de.gtr", "de-AT")},
			"en>en fr>en", []leftOut{{FallbackFailed, "de.gtr"}, {FallbackFailed, "de-AT.gtr"}}, ""},
		{"fallback to itself", base, map[string][]byte{"fr.gtr": withFallback("fr.gtr", "fr")},
			"de>en de-AT>de en>en", []leftOut{{FallbackFailed, "fr.gtr"}}, "eins"},
		// A loop that another language falls back into: that one goes on to en.
		{"fallback into a loop", base, map[string][]byte{"de.gtr": withFallback("de.gtr", "fr"), "fr.gtr": withFallback("fr.gtr", "de")},
			"de-AT>en en>en", []leftOut{{FallbackFailed, "de.gtr"}, {FallbackFailed, "fr.gtr"}}, "one"},
		// The left-out language's file cannot tell its fallback: the default language.
		{"fallback to a damaged language", base, map[string][]byte{"de.gtr": base["de.gtr"].Data[:50]},
			"de-AT>en en>en fr>en", []leftOut{{CorruptFile, "de.gtr"}}, "one"},
		// ... but one made for another dictionary still can.
		{"fallback to a stale language", base, map[string][]byte{"de.gtr": staleDeToFr},
			"de-AT>fr en>en fr>en", []leftOut{{DictionaryMismatch, "de.gtr"}}, "un"},
		{"fallback to a language left out for its fallback", base, map[string][]byte{"de.gtr": withFallback("de.gtr", "xx")},
			"de-AT>en en>en fr>en", []leftOut{{FallbackFailed, "de.gtr"}}, "one"},
		{"several at once", base, map[string][]byte{"de.gtr": staleDeToFr, "fr.gtr": nil, "it.gtr": base["de.gtr"].Data},
			"de-AT>en en>en", []leftOut{{DictionaryMismatch, "de.gtr"}, {CorruptFile, "it.gtr"}}, "one"},
	}
	for _, tc := range cases {
		fsys := withChanges(tc.fsys, tc.changes)
		c, err := LoadFSWith(fsys, ".", "en", Options{Partial: true})
		if err != nil {
			t.Errorf("%s: %v", tc.name, err)
			continue
		}
		if got := chains(c); got != tc.chains {
			t.Errorf("%s: loaded %s, want %s", tc.name, got, tc.chains)
		}
		var got []leftOut
		for _, le := range c.LeftOut() {
			got = append(got, leftOut{le.Kind, le.File})
		}
		if !reflect.DeepEqual(got, tc.leftOut) {
			t.Errorf("%s: left out %v, want %v", tc.name, got, tc.leftOut)
		}
		// The first left out is what a strict load fails with.
		_, strict := LoadFS(fsys, ".", "en")
		if first := c.LeftOut(); len(first) > 0 && !reflect.DeepEqual(strict, error(first[0])) {
			t.Errorf("%s: left out %v, strict load failed with %v", tc.name, first[0], strict)
		}
		if l, ok := c.Language("de-AT"); ok {
			if got := l.Plural(idCount, 1); got != tc.render {
				t.Errorf("%s: de-AT renders %q, want %q", tc.name, got, tc.render)
			}
		}
		for _, le := range c.LeftOut() {
			id := strings.TrimSuffix(strings.TrimSuffix(le.File, ".gz"), ".gtr")
			if _, ok := c.Language(id); ok {
				t.Errorf("%s: %s is left out and loaded", tc.name, id)
			}
		}
	}
}

// Matching considers only the languages loaded.
func TestPartialLoadMatchesLoadedLanguages(t *testing.T) {
	base := copyDir(t, "testdata/compiled")
	fr := base["fr.gtr"].Data
	c, err := LoadFSWith(withChanges(base, map[string][]byte{"fr.gtr": fr[:len(fr)-1]}), ".", "en", Options{Partial: true})
	if err != nil {
		t.Fatal(err)
	}
	for preferred, want := range map[string]string{"fr-CA": "en", "fr, de;q=0.5": "de", "de-AT": "de-AT"} {
		if got := c.Match(preferred).Identifier(); got != want {
			t.Errorf("Match(%q) = %s, want %s", preferred, got, want)
		}
	}
	if c.LeftOut()[0].Kind != CorruptFile || fixture(t).LeftOut() != nil {
		t.Error("LeftOut of the partial or of a strict load is wrong")
	}
}

// An unreadable file is left out too: here a symbolic link that leads nowhere.
func TestPartialLoadLeavesOutAnUnreadableFile(t *testing.T) {
	dir := t.TempDir()
	for name, f := range copyDir(t, "testdata/compiled") {
		if err := os.WriteFile(filepath.Join(dir, name), f.Data, 0o644); err != nil {
			t.Fatal(err)
		}
	}
	if err := os.Symlink(filepath.Join(dir, "absent"), filepath.Join(dir, "ja.gtr")); err != nil {
		t.Fatal(err)
	}
	c, err := LoadWith(dir, "en", Options{Partial: true})
	if err != nil {
		t.Fatal(err)
	}
	left := c.LeftOut()
	if len(left) != 1 || left[0].Kind != ReadFailed || left[0].File != filepath.Join(dir, "ja.gtr") || !errors.Is(left[0], os.ErrNotExist) {
		t.Errorf("left out %v", left)
	}
	if got := strings.Join(c.Languages(), " "); got != "de de-AT en fr" {
		t.Errorf("languages %s", got)
	}
}

// What a partial load needs fails it as it fails a strict load.
func TestPartialLoadStillNeedsTheDictionaryVariablesAndDefaultLanguage(t *testing.T) {
	base := copyDir(t, "testdata/compiled")
	en := base["en.gtr"].Data
	stale := append([]byte(nil), en...)
	stale[25] ^= 1
	cases := []struct {
		name    string
		changes map[string][]byte
		def     string
		kind    ErrorKind
	}{
		{"dictionary damaged", map[string][]byte{"dictionary.gtr": base["dictionary.gtr"].Data[:40]}, "en", CorruptFile},
		{"dictionary missing", map[string][]byte{"dictionary.gtr": nil}, "en", MissingFile},
		{"variables missing", map[string][]byte{"variables.gtr": nil}, "en", MissingFile},
		{"variables damaged", map[string][]byte{"variables.gtr": []byte("VTX")}, "en", CorruptFile},
		{"default language truncated", map[string][]byte{"en.gtr": en[:len(en)-1]}, "en", CorruptFile},
		{"default language made for another dictionary", map[string][]byte{"en.gtr": stale}, "en", DictionaryMismatch},
		{"default language with another identifier", map[string][]byte{"it.gtr": base["fr.gtr"].Data}, "it", CorruptFile},
		{"default language missing", nil, "ja", MissingFile},
	}
	for _, tc := range cases {
		fsys := withChanges(base, tc.changes)
		c, err := LoadFSWith(fsys, ".", tc.def, Options{Partial: true})
		_, strict := LoadFS(fsys, ".", tc.def)
		var le *LoadError
		if c != nil || !errors.As(err, &le) || le.Kind != tc.kind || !reflect.DeepEqual(err, strict) {
			t.Errorf("%s: got %v, %v; strict %v", tc.name, c, err, strict)
		}
	}
}
