package translate

import (
	"errors"
	"os"
	"path/filepath"
	"runtime"
	"strings"
	"testing"
	"time"
)

// A generous bound for what a reloader looking every 10 ms does.
const reloadPatience = 20 * time.Second

const testInterval = 10 * time.Millisecond

// compiledCopy is a temporary copy of testdata/compiled.
func compiledCopy(t *testing.T) string {
	t.Helper()
	dir := t.TempDir()
	for name, f := range copyDir(t, "testdata/compiled") {
		if err := os.WriteFile(filepath.Join(dir, name), f.Data, 0o644); err != nil {
			t.Fatal(err)
		}
	}
	return dir
}

// replaceFile writes a file as zavrin does: a temporary file renamed into place.
func replaceFile(t testing.TB, dir, name string, data []byte) {
	t.Helper()
	tmp := filepath.Join(dir, name+".test.zavrin-tmp")
	if err := os.WriteFile(tmp, data, 0o644); err != nil {
		t.Fatal(err)
	}
	if err := os.Rename(tmp, filepath.Join(dir, name)); err != nil {
		t.Fatal(err)
	}
}

// eventually waits until done holds, failing the test after reloadPatience.
func eventually(t *testing.T, what string, done func() bool) {
	t.Helper()
	for deadline := time.Now().Add(reloadPatience); !done(); time.Sleep(time.Millisecond) {
		if time.Now().After(deadline) {
			t.Fatalf("%s: not within %v", what, reloadPatience)
		}
	}
}

func nameOf(c *Catalog, id string) string {
	if l, ok := c.Language(id); ok {
		return l.Name()
	}
	return "(none)"
}

func TestReloaderFollowsRewrites(t *testing.T) {
	dir := compiledCopy(t)
	base := copyDir(t, "testdata/compiled")
	reloads := make(chan *Catalog, 100)
	r, err := Watch(dir, "en", WatchOptions{Interval: testInterval, OnReload: func(c *Catalog) { reloads <- c }})
	if err != nil {
		t.Fatal(err)
	}
	defer r.Close()
	first := r.Catalog()
	if nameOf(first, "fr") != "Français" {
		t.Fatalf("first load: %s", nameOf(first, "fr"))
	}

	replaceFile(t, dir, "fr.gtr", reencoded(t, base, "fr.gtr", func(f *translationFile) { f.name = "Français 2" }))
	eventually(t, "the rewritten fr.gtr", func() bool { return nameOf(r.Catalog(), "fr") == "Français 2" })
	if c := <-reloads; c != r.Catalog() {
		t.Error("OnReload was not given the catalog in use")
	}
	if nameOf(first, "fr") != "Français" {
		t.Error("the first catalog changed")
	}

	// A language removed, and the directory switched to gzip files.
	for _, name := range []string{"de-AT.gtr", "de.gtr", "dictionary.gtr", "en.gtr", "fr.gtr", "variables.gtr"} {
		if err := os.Remove(filepath.Join(dir, name)); err != nil {
			t.Fatal(err)
		}
	}
	for name, f := range copyDir(t, "testdata/compiled-gz") {
		if name != "de-AT.gtr.gz" {
			replaceFile(t, dir, name, f.Data)
		}
	}
	eventually(t, "the gzip files", func() bool { return strings.Join(r.Catalog().Languages(), " ") == "de en fr" })
	if got := nameOf(r.Catalog(), "fr"); got != "Français" {
		t.Errorf("fr after the switch: %s", got)
	}
}

func TestReloaderKeepsTheCatalogWhenAReloadFails(t *testing.T) {
	dir := compiledCopy(t)
	base := copyDir(t, "testdata/compiled")
	de := base["de.gtr"].Data
	errs := make(chan error, 100)
	reloads := make(chan *Catalog, 100)
	r, err := Watch(dir, "en", WatchOptions{Interval: testInterval,
		OnError: func(err error) { errs <- err }, OnReload: func(c *Catalog) { reloads <- c }})
	if err != nil {
		t.Fatal(err)
	}
	defer r.Close()
	first := r.Catalog()

	expectError := func(file string) {
		t.Helper()
		select {
		case err := <-errs:
			var le *LoadError
			if !errors.As(err, &le) || le.Kind != CorruptFile || le.File != filepath.Join(dir, file) {
				t.Errorf("reported %v", err)
			}
		case <-time.After(reloadPatience):
			t.Fatal("no error reported")
		}
		if r.Catalog() != first {
			t.Error("a failed reload replaced the catalog")
		}
	}
	replaceFile(t, dir, "de.gtr", de[:len(de)-1])
	expectError("de.gtr")
	// The same files are not tried again; another change of them is.
	time.Sleep(10 * testInterval)
	replaceFile(t, dir, "de.gtr", de[:len(de)-2])
	expectError("de.gtr")
	if len(errs) != 0 {
		t.Errorf("%d more errors reported for the same files", len(errs))
	}
	replaceFile(t, dir, "de.gtr", de)
	select {
	case c := <-reloads:
		if c == first || nameOf(c, "de") != "Deutsch" || r.Catalog() != c {
			t.Error("the repaired directory was not loaded")
		}
	case <-time.After(reloadPatience):
		t.Fatal("the repaired directory was not loaded")
	}
}

// A partial reloader loads what it can and reports the rest on the catalog.
func TestPartialReloaderLeavesOutTheBrokenLanguage(t *testing.T) {
	dir := compiledCopy(t)
	de := copyDir(t, "testdata/compiled")["de.gtr"].Data
	errs := make(chan error, 100)
	r, err := Watch(dir, "en", WatchOptions{Interval: testInterval, Load: Options{Partial: true},
		OnError: func(err error) { errs <- err }})
	if err != nil {
		t.Fatal(err)
	}
	defer r.Close()
	replaceFile(t, dir, "de.gtr", de[:50])
	eventually(t, "de left out", func() bool { return len(r.Catalog().LeftOut()) == 1 })
	c := r.Catalog()
	if got := chains(c); got != "de-AT>en en>en fr>en" || c.LeftOut()[0].File != filepath.Join(dir, "de.gtr") {
		t.Errorf("loaded %s, left out %v", got, c.LeftOut())
	}
	// The default language still has to load: without it the reload fails.
	if err := os.Remove(filepath.Join(dir, "en.gtr")); err != nil {
		t.Fatal(err)
	}
	select {
	case err := <-errs:
		var le *LoadError
		if !errors.As(err, &le) || le.Kind != MissingFile || len(errs) != 0 {
			t.Errorf("reported %v and %d more", err, len(errs))
		}
	case <-time.After(reloadPatience):
		t.Fatal("no error reported")
	}
	if r.Catalog() != c {
		t.Error("a directory without its default language replaced the catalog")
	}
}

func TestWatchReturnsTheFirstLoadsError(t *testing.T) {
	dir := compiledCopy(t)
	if err := os.Remove(filepath.Join(dir, "variables.gtr")); err != nil {
		t.Fatal(err)
	}
	var le *LoadError
	if r, err := Watch(dir, "en", WatchOptions{}); r != nil || !errors.As(err, &le) || le.Kind != MissingFile {
		t.Errorf("got %v, %v", r, err)
	}
}

func TestReloaderCloseEndsItsGoroutine(t *testing.T) {
	dir := compiledCopy(t)
	before := runtime.NumGoroutine()
	reloads := make(chan *Catalog, 100)
	r, err := Watch(dir, "en", WatchOptions{Interval: testInterval, OnReload: func(c *Catalog) { reloads <- c }})
	if err != nil {
		t.Fatal(err)
	}
	r.Close()
	r.Close() // a second Close returns too
	select {
	case <-r.done:
	default:
		t.Fatal("Close returned before the goroutine ended")
	}
	eventually(t, "the goroutine count back", func() bool { return runtime.NumGoroutine() <= before })
	if err := os.Remove(filepath.Join(dir, "de-AT.gtr")); err != nil {
		t.Fatal(err)
	}
	time.Sleep(10 * testInterval)
	if len(reloads) != 0 || len(r.Catalog().Languages()) != 4 {
		t.Error("reloaded after Close")
	}
}

// The fingerprint sees what zavrin does to a directory and nothing else.
func TestFingerprintCoversTheCompiledFilesOnly(t *testing.T) {
	dir := compiledCopy(t)
	en := copyDir(t, "testdata/compiled")["en.gtr"].Data
	was := takeFingerprint(dir)
	for _, name := range []string{"en.gtr.1234.zavrin-tmp", "notes.txt", "en.gtr~", "dictionary.bin", "x.gtr", "TranslationIDs.go"} {
		if err := os.WriteFile(filepath.Join(dir, name), en, 0o644); err != nil {
			t.Fatal(err)
		}
	}
	if err := os.Mkdir(filepath.Join(dir, "sub"), 0o755); err != nil {
		t.Fatal(err)
	}
	if takeFingerprint(dir) != was {
		t.Error("other names changed the fingerprint")
	}
	for _, change := range []struct {
		name string
		do   func()
	}{
		// Renamed into place: the same bytes, perhaps the same times, another inode.
		{"replaced by the same bytes", func() { replaceFile(t, dir, "en.gtr", en) }},
		{"added", func() { replaceFile(t, dir, "ja.gtr.gz", en) }},
		{"removed", func() { os.Remove(filepath.Join(dir, "de-AT.gtr")) }},
		{"rewritten in place, longer", func() { os.WriteFile(filepath.Join(dir, "fr.gtr"), append(en, 0), 0o644) }},
	} {
		change.do()
		now := takeFingerprint(dir)
		// Elsewhere than on Linux only the times can tell the same bytes renamed in.
		sameBytesElsewhere := change.name == "replaced by the same bytes" && runtime.GOOS != "linux"
		if now == was && !sameBytesElsewhere {
			t.Errorf("%s: the fingerprint did not change", change.name)
		}
		was = now
	}
	if fp := takeFingerprint(filepath.Join(dir, "absent")); !strings.HasPrefix(string(fp), "!") {
		t.Errorf("an unreadable directory: %q", fp)
	}
}
