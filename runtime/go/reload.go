package translate

import (
	"os"
	"path/filepath"
	"strconv"
	"strings"
	"sync"
	"sync/atomic"
	"time"
)

// How often a Reloader looks at its directory.
const (
	defaultWatchInterval = time.Second
	// Below this, looking costs more than it gains: each look lists the directory and
	// stats every compiled file in it.
	minWatchInterval = 10 * time.Millisecond
)

// How often a reload that waits for a zavrin run tries the shared lock again: short
// against a run that writes, long against the system call.
const lockRetryInterval = 5 * time.Millisecond

// WatchOptions configure Watch. The zero value looks once a second and loads strictly.
type WatchOptions struct {
	// Interval is the time between two looks at the directory: zero means one second, and
	// less than 10 ms is taken as 10 ms.
	Interval time.Duration
	// Load is how every load is made; with Load.Partial a reload leaves out the languages
	// that cannot be used (see Catalog.LeftOut) instead of failing.
	Load Options
	// OnReload, when set, is called with each catalog that a reload put in place of the
	// previous one (not with the first, which Watch loads).
	OnReload func(*Catalog)
	// OnError, when set, is called with the error (a *LoadError) of each reload that
	// failed; the previous catalog stays in use. The same files are not loaded, nor their
	// error reported, again: the next change of the directory is.
	OnError func(error)
}

// A Reloader keeps a Catalog current with a compiled directory that zavrin writes, for
// example while `zavrin -w` recompiles on every save. Start one with Watch; Catalog gives
// the catalog in use.
//
// The Reloader looks at the directory every Interval. When the compiled files there
// changed (their names, sizes, times or inodes), it loads them all into a new Catalog and
// puts it in place of the old one, which stays valid for whoever still holds it. While it
// reads, it holds a shared lock (flock) on the directory, the lock that a zavrin run holds
// exclusively while it writes there, so it reads either all or none of one run's files,
// and a run that starts meanwhile waits for it. (The lock is taken on Linux; elsewhere a
// reload does not wait for a run.)
//
// Its callbacks run on its own goroutine, one at a time; a callback delays the next look
// and must not call Close.
type Reloader struct {
	dir, defaultLanguage string
	opts                 WatchOptions
	current              atomic.Pointer[Catalog]
	stop                 chan struct{}
	done                 chan struct{}
	closing              sync.Once

	// Of the watching goroutine alone.
	loaded    fingerprint // of the files that current was loaded from
	failed    fingerprint // of the files of the last failed reload, while hasFailed
	hasFailed bool
}

// Watch loads the compiled directory dir as LoadWith does and keeps the catalog current
// until Close. The first load happens before Watch returns (waiting for a zavrin run that
// writes to dir, if one does), and its error is Watch's.
func Watch(dir, defaultLanguage string, opts WatchOptions) (*Reloader, error) {
	switch {
	case opts.Interval == 0:
		opts.Interval = defaultWatchInterval
	case opts.Interval < minWatchInterval:
		opts.Interval = minWatchInterval
	}
	r := &Reloader{dir: dir, defaultLanguage: defaultLanguage, opts: opts,
		stop: make(chan struct{}), done: make(chan struct{})}
	c, fp, _, err := r.load(nil, nil)
	if err != nil {
		return nil, err
	}
	r.current.Store(c)
	r.loaded = fp
	go r.watch()
	return r, nil
}

// Catalog returns the catalog in use: one whole compiled directory, never part of one run
// and part of another. Take it once for a piece of work (a request) and render from it, so
// that all of that work shows one version. After Close it is the last one loaded.
func (r *Reloader) Catalog() *Catalog { return r.current.Load() }

// Close stops the watching and waits for its goroutine to end. It may be called more than
// once, and from any goroutine but that of the callbacks.
func (r *Reloader) Close() {
	r.closing.Do(func() { close(r.stop) })
	<-r.done
}

func (r *Reloader) watch() {
	defer close(r.done)
	ticker := time.NewTicker(r.opts.Interval)
	defer ticker.Stop()
	for {
		select {
		case <-r.stop:
			return
		case <-ticker.C:
		}
		if !r.poll() {
			return
		}
	}
}

// poll reloads when the directory changed since the last load or failure; false when Close
// was called while it waited for the lock.
func (r *Reloader) poll() bool {
	if r.unchanged(takeFingerprint(r.dir)) {
		return true
	}
	c, fp, stopped, err := r.load(r.stop, r.unchanged)
	switch {
	case stopped:
		return false
	case c == nil && err == nil:
		// Under the lock, the files were those loaded or failed already.
	case err != nil:
		r.failed, r.hasFailed = fp, true
		if r.opts.OnError != nil {
			r.opts.OnError(err)
		}
	default:
		r.loaded, r.hasFailed = fp, false
		r.current.Store(c)
		if r.opts.OnReload != nil {
			r.opts.OnReload(c)
		}
	}
	return true
}

func (r *Reloader) unchanged(fp fingerprint) bool {
	return fp == r.loaded || (r.hasFailed && fp == r.failed)
}

// load takes the shared lock and, under it, the fingerprint and the catalog: what it loads
// is what that fingerprint shows, as no zavrin run writes meanwhile. It loads nothing (and
// returns no error) when skip, if given, says so of the fingerprint; stopped tells that
// stop closed while it waited for the lock.
func (r *Reloader) load(stop <-chan struct{}, skip func(fingerprint) bool) (c *Catalog, fp fingerprint, stopped bool, err error) {
	unlock, ok := lockShared(r.dir, stop)
	if !ok {
		return nil, "", true, nil
	}
	defer unlock()
	fp = takeFingerprint(r.dir)
	if skip != nil && skip(fp) {
		return nil, fp, false, nil
	}
	c, err = LoadWith(r.dir, r.defaultLanguage, r.opts.Load)
	return c, fp, false, err
}

// fingerprint tells the compiled files of a directory apart from those of any other time:
// the name, size, modification time and, where the system gives them, the inode and
// change time of each. zavrin replaces a file by renaming a new one over it, which changes
// its inode whatever else stays the same; a file rewritten in place with the same size
// within the file system's timestamp granularity would go unnoticed.
type fingerprint string

// takeFingerprint lists dir's compiled files: dictionary and variables, and language
// identifiers, each with .gtr or .gtr.gz. Temporary files of a run that writes
// (*.zavrin-tmp) and other names are not part of it. A directory that cannot be read has
// the fingerprint of its error, so that it is reported once.
func takeFingerprint(dir string) fingerprint {
	entries, err := os.ReadDir(dir)
	if err != nil {
		return fingerprint("!" + err.Error())
	}
	var b []byte
	for _, e := range entries {
		name := e.Name()
		if !isCompiledName(name) {
			continue
		}
		p := filepath.Join(dir, name)
		info, err := os.Stat(p) // through a symbolic link, to the file read
		if err != nil {
			if info, err = os.Lstat(p); err != nil {
				continue // gone since the listing: absent from the fingerprint
			}
		}
		ino, ctime := fileIdentity(info)
		b = append(b, name...)
		for _, v := range []int64{info.Size(), info.ModTime().UnixNano(), int64(ino), ctime} {
			b = append(b, ' ')
			b = strconv.AppendInt(b, v, 10)
		}
		b = append(b, '\n')
	}
	return fingerprint(b)
}

// isCompiledName tells whether name is one that Load reads.
func isCompiledName(name string) bool {
	base := strings.TrimSuffix(name, gzipExtension)
	if base == name {
		if base = strings.TrimSuffix(name, plainExtension); base == name {
			return false
		}
	}
	return base == dictionaryBase || base == variablesBase || isLanguageIdentifier(base)
}
