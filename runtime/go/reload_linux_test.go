package translate

import (
	"fmt"
	"sync"
	"syscall"
	"testing"
	"time"
)

// lockExclusive takes the lock that a zavrin run holds on its output directory while it
// writes; the returned function releases it.
func lockExclusive(t *testing.T, dir string) func() {
	t.Helper()
	fd, err := syscall.Open(dir, syscall.O_RDONLY|syscall.O_DIRECTORY|syscall.O_CLOEXEC, 0)
	if err != nil {
		t.Fatal(err)
	}
	if err := syscall.Flock(fd, syscall.LOCK_EX); err != nil {
		t.Fatal(err)
	}
	return func() { syscall.Close(fd) }
}

func TestReloaderWaitsForTheWritersLock(t *testing.T) {
	dir := compiledCopy(t)
	base := copyDir(t, "testdata/compiled")
	r, err := Watch(dir, "en", WatchOptions{Interval: testInterval})
	if err != nil {
		t.Fatal(err)
	}
	defer r.Close()

	unlock := lockExclusive(t, dir)
	replaceFile(t, dir, "fr.gtr", reencoded(t, base, "fr.gtr", func(f *translationFile) { f.name = "Français 2" }))
	time.Sleep(20 * testInterval)
	if got := nameOf(r.Catalog(), "fr"); got != "Français" {
		t.Errorf("reloaded (%s) while the directory was locked", got)
	}
	unlock()
	eventually(t, "the reload after the lock", func() bool { return nameOf(r.Catalog(), "fr") == "Français 2" })

	// Close ends a reload that waits for the lock.
	unlock = lockExclusive(t, dir)
	defer unlock()
	replaceFile(t, dir, "fr.gtr", base["fr.gtr"].Data)
	time.Sleep(5 * testInterval)
	closed := make(chan struct{})
	go func() { r.Close(); close(closed) }()
	select {
	case <-closed:
	case <-time.After(reloadPatience):
		t.Fatal("Close waited for the lock")
	}
}

// Renderers take the catalog while a writer replaces two languages at a time under the
// lock, as a zavrin run does: every catalog shows both at one version. Run with -race.
func TestConcurrentRenderingSeesOneVersionAtATime(t *testing.T) {
	dir := compiledCopy(t)
	base := copyDir(t, "testdata/compiled")
	r, err := Watch(dir, "en", WatchOptions{Interval: testInterval})
	if err != nil {
		t.Fatal(err)
	}
	defer r.Close()
	const versions = 30
	version := func(name string, v int) []byte {
		return reencoded(t, base, name, func(f *translationFile) { f.name = fmt.Sprint("v", v) })
	}

	// The fixture's own names are version 0.
	versionOf := func(l *Language) string {
		if name := l.Name(); name != "English" && name != "Français" {
			return name
		}
		return "v0"
	}

	stop := make(chan struct{})
	var wg sync.WaitGroup
	var mixed sync.Once
	for g := 0; g < 4; g++ {
		wg.Add(1)
		go func() {
			defer wg.Done()
			for {
				select {
				case <-stop:
					return
				default:
				}
				c := r.Catalog()
				en, _ := c.Language("en")
				fr, _ := c.Language("fr")
				if versionOf(en) != versionOf(fr) {
					mixed.Do(func() { t.Errorf("one catalog shows en %s and fr %s", en.Name(), fr.Name()) })
				}
				en.Plural(idEmbeds, 3)
				fr.Text(idGreeting, "Ann", 3)
				c.Match("fr-CA").Plural(idCount, 1)
			}
		}()
	}
	for v := 1; v <= versions; v++ {
		en, fr := version("en.gtr", v), version("fr.gtr", v)
		unlock := lockExclusive(t, dir)
		replaceFile(t, dir, "en.gtr", en)
		time.Sleep(3 * time.Millisecond) // a reload that looks now sees half the files, and waits
		replaceFile(t, dir, "fr.gtr", fr)
		unlock()
		time.Sleep(time.Duration(v%3) * testInterval / 2)
	}
	eventually(t, "the last version", func() bool { return nameOf(r.Catalog(), "fr") == fmt.Sprint("v", versions) })
	close(stop)
	wg.Wait()
}
