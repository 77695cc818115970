package translate

import (
	"bytes"
	"errors"
	"io/fs"
	"runtime"
	"strings"
	"sync/atomic"
	"testing"
	"testing/fstest"
	"time"
)

// claimingFS is a file system whose open files' Stat claims the sizes and modes in claims,
// not the real ones (a zero mode: the real one).
type claimingFS struct {
	fstest.MapFS
	claims map[string]claim
}

type claim struct {
	size int64
	mode fs.FileMode
}

func (c claimingFS) Open(name string) (fs.File, error) {
	f, err := c.MapFS.Open(name)
	if cl, ok := c.claims[name]; ok && err == nil {
		return claimingFile{f, cl}, nil
	}
	return f, err
}

type claimingFile struct {
	fs.File
	claim claim
}

func (f claimingFile) Stat() (fs.FileInfo, error) {
	info, err := f.File.Stat()
	return claimingInfo{info, f.claim}, err
}

type claimingInfo struct {
	fs.FileInfo
	claim claim
}

func (i claimingInfo) Size() int64 { return i.claim.size }

func (i claimingInfo) Mode() fs.FileMode {
	if i.claim.mode != 0 {
		return i.claim.mode
	}
	return i.FileInfo.Mode()
}

// allocated is how many bytes f allocates.
func allocated(f func()) uint64 {
	var before, after runtime.MemStats
	runtime.ReadMemStats(&before)
	f()
	runtime.ReadMemStats(&after)
	return after.TotalAlloc - before.TotalAlloc
}

// The size that a file system claims for a file sets no memory: room follows the bytes
// read. A file that holds more than it claimed by more than the growth margin, or whose
// file system says it is no regular file, is refused.
func TestLoadTrustsNoClaimedSize(t *testing.T) {
	plain, gz := copyDir(t, "testdata/compiled"), copyDir(t, "testdata/compiled-gz")
	want := renderAll(fixture(t))
	huge := map[string]claim{"dictionary.gtr": {size: 30_000_000}, "variables.gtr": {size: 3_700_000_000}}
	for _, id := range []string{"de", "de-AT", "en", "fr"} {
		huge[id+".gtr"] = claim{size: 3_700_000_000}
	}
	var c *Catalog
	var err error
	if got := allocated(func() { c, err = LoadFS(claimingFS{plain, huge}, ".", "en") }); got > 4<<20 {
		t.Errorf("files claiming gigabytes: %d bytes allocated", got)
	}
	if err != nil {
		t.Fatal(err)
	} else if got := renderAll(c); strings.Join(got, "\n") != strings.Join(want, "\n") {
		t.Error("files claiming gigabytes render otherwise")
	}

	// Bytes that do not compress, after the file.
	noise := make([]byte, 200_000)
	for i, x := 0, uint32(1); i < len(noise); i++ {
		x = x*1103515245 + 12345
		noise[i] = byte(x >> 16)
	}
	grown := withChanges(gz, map[string][]byte{"fr.gtr.gz": gzipped(append(plain["fr.gtr"].Data, noise...))})
	for _, tc := range []struct {
		name string
		fsys fs.FS
		kind ErrorKind
		want string
	}{
		{"holding more than it claims", claimingFS{grown, map[string]claim{"fr.gtr.gz": {size: 100}}}, ReadFailed,
			"Could not open compiled translation file “fr.gtr.gz”: File grew by more than 65536 bytes while it was read"},
		{"claiming more than the limit", claimingFS{plain, map[string]claim{"fr.gtr": {size: 4 << 30}}}, CorruptFile,
			"Could not load compiled translation file “fr.gtr”: File is larger than 3768145000 bytes"},
		// Listed as regular files.
		{"a named pipe", claimingFS{plain, map[string]claim{"fr.gtr": {mode: fs.ModeNamedPipe}}}, ReadFailed,
			"Could not open compiled translation file “fr.gtr”: Not a regular file"},
		{"a device", claimingFS{plain, map[string]claim{"variables.gtr": {mode: fs.ModeDevice | fs.ModeCharDevice}}}, ReadFailed,
			"Could not open compiled variable dictionary file “variables.gtr”: Not a regular file"},
	} {
		_, err := LoadFS(tc.fsys, ".", "en")
		var le *LoadError
		if !errors.As(err, &le) || le.Kind != tc.kind || le.Message != tc.want {
			t.Errorf("%s: got %v", tc.name, err)
		}
	}
}

// A file of many small members is decompressed by one decompressor, reset for each.
func TestGunzipManyMembers(t *testing.T) {
	const members = 400_000
	var gz, want []byte
	var parts [26][]byte
	for i := range parts {
		parts[i] = gzipped([]byte{byte('a' + i)})
	}
	for i := 0; i < members; i++ {
		gz = append(gz, parts[i%26]...)
		want = append(want, byte('a'+i%26))
	}
	var out []byte
	var err error
	start := time.Now()
	got := allocated(func() { out, err = gunzip(gz, maxTranslationFileBytes) })
	if took := time.Since(start); took > 2*time.Second {
		t.Errorf("took %v", took)
	}
	if err != nil || !bytes.Equal(out, want) {
		t.Fatalf("got %d bytes, %v", len(out), err)
	}
	if got > 16<<20 {
		t.Errorf("%d bytes allocated for %d members", got, members)
	}
}

// countingFS counts the translation files opened, and opens slow ones late.
type countingFS struct {
	fstest.MapFS
	slow   string
	opened *int32
}

func (c countingFS) Open(name string) (fs.File, error) {
	if !strings.HasPrefix(name, dictionaryBase) && !strings.HasPrefix(name, variablesBase) {
		atomic.AddInt32(c.opened, 1)
	}
	if name == c.slow {
		time.Sleep(20 * time.Millisecond)
	}
	return c.MapFS.Open(name)
}

// A strict load reads no more languages once one has failed, and still reports the first
// failure in identifier order, here of a language that fails after those behind it; a
// partial load reads every language.
func TestStrictLoadStopsAtAFailure(t *testing.T) {
	fsys := copyDir(t, "testdata/compiled")
	fsys["aa.gtr"] = &fstest.MapFile{Data: []byte("no translation file")}
	languages := 5
	for a := 'a'; a <= 'z'; a++ {
		for b := 'a'; b <= 'z'; b++ {
			// Refused for their identifier, which is fr's.
			fsys["q"+string(a)+string(b)+".gtr"] = fsys["fr.gtr"]
			languages++
		}
	}
	var opened int32
	_, err := LoadFS(countingFS{fsys, "aa.gtr", &opened}, ".", "en")
	if want := "Could not load compiled translation file “aa.gtr”: @0 File ended early"; err == nil || err.Error() != want {
		t.Errorf("got %v, want %s", err, want)
	}
	if most := 5 + 2*runtime.GOMAXPROCS(0); opened > int32(most) {
		t.Errorf("%d of %d translation files opened, more than %d", opened, languages, most)
	}
	opened = 0
	c, err := LoadFSWith(countingFS{fsys, "aa.gtr", &opened}, ".", "en", Options{Partial: true})
	if err != nil || len(c.LeftOut()) != languages-4 || opened != int32(languages) {
		t.Errorf("partial: %d of %d translation files opened, %v", opened, languages, err)
	}
}
