package translate

import (
	"bytes"
	"compress/flate"
	"context"
	"crypto/sha256"
	"encoding/binary"
	"encoding/hex"
	"fmt"
	"hash/crc32"
	"os"
	"os/exec"
	"path/filepath"
	"strconv"
	"strings"
	"syscall"
	"testing"
	"testing/fstest"
	"time"
)

// The child process of TestHostileFilesStayBounded loads the directory this names.
const hostileDirEnv = "TRANSLATE_HOSTILE_DIR"

// A child that takes more address space than this fails instead of taking the machine's
// memory, which a loader that trusts a hostile file would.
const hostileChildAddressSpace = 6 << 30

// TestHostileLoadChild is the child's side of TestHostileFilesStayBounded: it loads one
// directory and prints the outcome.
func TestHostileLoadChild(t *testing.T) {
	dir := os.Getenv(hostileDirEnv)
	if dir == "" {
		t.Skip("run by TestHostileFilesStayBounded")
	}
	limit := syscall.Rlimit{Cur: hostileChildAddressSpace, Max: hostileChildAddressSpace}
	if err := syscall.Setrlimit(syscall.RLIMIT_AS, &limit); err != nil {
		t.Fatal(err)
	}
	start := time.Now()
	c, err := Load(dir, "en")
	took := time.Since(start)
	// The peak of this process's own memory: a child's rusage counts the parent's too,
	// whose memory the child shares until it executes.
	status, serr := os.ReadFile("/proc/self/status")
	if serr != nil {
		t.Fatal(serr)
	}
	_, peak, _ := strings.Cut(string(status), "VmHWM:")
	peak, _, _ = strings.Cut(peak, "\n")
	fmt.Printf("peak: %s\ntook: %d\n", strings.TrimSpace(peak), took)
	if err != nil {
		fmt.Printf("outcome: %v\n", err)
		return
	}
	fmt.Printf("outcome: loaded %s\n", renderDigest(c))
}

// renderDigest sums up everything a catalog renders.
func renderDigest(c *Catalog) string {
	sum := sha256.Sum256([]byte(strings.Join(renderAll(c), "\n")))
	return hex.EncodeToString(sum[:8])
}

// repeatedGzip is a gzip member of head, then chunk reps times, built without compressing
// all of it: chunk, at least the deflate window long, is compressed once after itself and
// that block repeated, so that gigabytes cost milliseconds.
func repeatedGzip(head, chunk []byte, reps int) []byte {
	var b bytes.Buffer
	w, _ := flate.NewWriter(&b, 6)
	w.Write(head)
	w.Write(chunk)
	w.Flush()
	first := append([]byte(nil), b.Bytes()...)
	b.Reset()
	// The second chunk's block has the first chunk's end in the window, as every later one.
	w.Write(chunk)
	w.Flush()
	again := append([]byte(nil), b.Bytes()...)
	b.Reset()
	w.Close()

	out := []byte{0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff}
	out = append(out, first...)
	for i := 1; i < reps; i++ {
		out = append(out, again...)
	}
	out = append(out, b.Bytes()...)
	crc := crc32.ChecksumIEEE(head)
	for i := 0; i < reps; i++ {
		crc = crc32.Update(crc, crc32.IEEETable, chunk)
	}
	out = binary.LittleEndian.AppendUint32(out, crc)
	return binary.LittleEndian.AppendUint32(out, uint32(len(head)+reps*len(chunk)))
}

// Hostile files cost memory and time by the bytes that are really read and kept, never by
// what a file claims: each directory is loaded in a child process whose peak resident
// memory is measured.
func TestHostileFilesStayBounded(t *testing.T) {
	if testing.Short() || raceEnabled {
		t.Skip("builds gigabyte files; memory under the race detector is not the loader's")
	}
	if os.Getenv(hostileDirEnv) != "" {
		t.Skip("in the child")
	}
	plain := copyDir(t, "testdata/compiled")
	gz := copyDir(t, "testdata/compiled-gz")
	zeros := make([]byte, 1<<20)
	gigabyteOfZeros := repeatedGzip(nil, zeros, 1<<10)
	manyIDs := manyVariablesCatalog(t)
	longTexts, longTextsPlain, longTextsHead := longTextsCatalog(t)
	claimingStrings := append([]byte(nil), plain["de-AT.gtr"].Data...)
	binary.LittleEndian.PutUint32(claimingStrings[16:], 3_000_000_000)
	// One sound deflate block of a mebibyte of zeros, not the last, after a gzip header.
	var block bytes.Buffer
	block.Write(gz["fr.gtr.gz"].Data[:10])
	w, _ := flate.NewWriter(&block, 6)
	w.Write(zeros)
	w.Flush()

	// Each case gives the files that replace or join the fixture's.
	type files map[string]func(path string) error
	write := func(data []byte) func(string) error {
		return func(path string) error { return os.WriteFile(path, data, 0o644) }
	}
	link := func(target string) func(string) error {
		return func(path string) error { return os.Symlink(target, path) }
	}
	holes := func(data []byte, size int64) func(string) error {
		return func(path string) error {
			if err := os.WriteFile(path, data, 0o644); err != nil {
				return err
			}
			return os.Truncate(path, size)
		}
	}
	fifo := filepath.Join(t.TempDir(), "fifo")
	if err := syscall.Mkfifo(fifo, 0o644); err != nil {
		t.Fatal(err)
	}
	cases := []struct {
		name  string
		base  fstest.MapFS
		files files
		want  string // the outcome's start; "loaded" renders as the fixture does
	}{
		{"a gigabyte of zeros in a megabyte", gz, files{"fr.gtr.gz": write(gigabyteOfZeros)},
			"Could not load compiled translation file “%s/fr.gtr.gz”: @0 Invalid file header"},
		{"three of them, and 3.5 GiB in 3.6 MB", gz, files{"de.gtr.gz": write(gigabyteOfZeros), "de-AT.gtr.gz": write(gigabyteOfZeros),
			"fr.gtr.gz": write(repeatedGzip(nil, zeros, 3584))},
			"Could not load compiled translation file “%s/de.gtr.gz”: @0 Invalid file header"},
		{"a gigabyte of zeros after a valid file", gz, files{"fr.gtr.gz": write(repeatedGzip(plain["fr.gtr"].Data, zeros, 1<<10))}, "loaded"},
		{"gigabytes of strings claimed, and given as zeros", gz, files{"de-AT.gtr.gz": write(repeatedGzip(claimingStrings, zeros, 3<<10))},
			"Could not load compiled translation file “%s/de-AT.gtr.gz”: @81 Length of accumulated [rules] data read (6) did not reach the end (3000000000)"},
		{"4 GiB of holes", plain, files{"fr.gtr": holes(nil, 4<<30)},
			"Could not load compiled translation file “%s/fr.gtr”: File is larger than 3768145000 bytes"},
		{"3 GiB of holes after a valid file", plain, files{"fr.gtr": holes(plain["fr.gtr"].Data, 3<<30)}, "loaded"},
		{"3 GiB of holes, gzip", gz, files{"fr.gtr.gz": holes(nil, 3<<30)},
			"Could not load compiled translation file “%s/fr.gtr.gz”: gzip: invalid header"},
		{"4 GiB of holes behind a gzip header, as the variable dictionary", gz, files{"variables.gtr.gz": holes(gz["variables.gtr.gz"].Data[:10], 4<<30)},
			"Could not load compiled variable dictionary file “%s/variables.gtr.gz”: File is larger than 2007043 bytes"},
		{"3 GiB of holes behind a gzip header", gz, files{"fr.gtr.gz": holes(gz["fr.gtr.gz"].Data[:10], 3<<30)},
			"Could not load compiled translation file “%s/fr.gtr.gz”: gzip: corrupt stream"},
		{"2 GiB of holes behind a sound deflate block", gz, files{"fr.gtr.gz": holes(block.Bytes(), 2<<30)},
			"Could not load compiled translation file “%s/fr.gtr.gz”: gzip: size mismatch"},
		{"a link to /dev/zero", plain, files{"fr.gtr": link("/dev/zero")},
			"Could not open compiled translation file “%s/fr.gtr”: Not a regular file"},
		{"a link to a FIFO", plain, files{"fr.gtr": link(fifo)},
			"Could not open compiled translation file “%s/fr.gtr”: Not a regular file"},
		{"255 variables for each of a million IDs", manyIDs, nil, "loaded many"},
		{"2 GiB of strings in 2.7 MB, all of them sound", longTexts, nil, "loaded many"},
		{"2 GiB of strings in a plain file of holes", longTextsPlain, files{"en.gtr": holes(longTextsHead, int64(len(longTextsHead))+longTextsBytes)},
			"loaded many"},
	}
	// The memory that a case may take beyond hostileResidentBound, for the data that its
	// catalog holds: a file that holds that much needs it. A plain file's room is reserved
	// once; a gzip file's grows as its data arrives, copied at most a fifth more.
	kept := map[string]uint64{
		"2 GiB of strings in 2.7 MB, all of them sound": longTextsBytes + longTextsBytes/5,
		"2 GiB of strings in a plain file of holes":     longTextsBytes,
	}
	want := renderDigest(fixture(t))
	for _, tc := range cases {
		t.Run(tc.name, func(t *testing.T) {
			dir := t.TempDir()
			for name, f := range tc.base {
				if err := os.WriteFile(filepath.Join(dir, name), f.Data, 0o644); err != nil {
					t.Fatal(err)
				}
			}
			for name, make := range tc.files {
				path := filepath.Join(dir, name)
				os.Remove(path)
				if err := make(path); err != nil {
					t.Fatal(err)
				}
			}
			outcome, rss, took := loadInChild(t, dir)
			expected := "loaded " + want
			switch tc.want {
			case "loaded many":
				expected = "loaded "
			case "loaded":
			default:
				expected = fmt.Sprintf(tc.want, dir)
			}
			if !strings.HasPrefix(outcome, expected) {
				t.Errorf("outcome %q, want %q", outcome, expected)
			}
			if most := hostileResidentBound + kept[tc.name]; rss > most {
				t.Errorf("peak resident memory %d MiB, above %d MiB", rss>>20, most>>20)
			}
			// And a few seconds a gigabyte, for the pages that the data fills.
			if took > 2*time.Second+time.Duration(kept[tc.name]>>20)*4*time.Millisecond {
				t.Errorf("took %v", took)
			}
			t.Logf("%d MiB resident, %v", rss>>20, took)
		})
	}
}

// The most resident memory that loading any of the hostile directories may take, the test
// process's own included.
const hostileResidentBound = 256 << 20

// loadInChild loads dir in a child process of the test binary and returns what it printed:
// the outcome, its peak resident memory and how long the load took. A child that hangs is
// killed.
func loadInChild(t *testing.T, dir string) (string, uint64, time.Duration) {
	t.Helper()
	ctx, cancel := context.WithTimeout(context.Background(), 20*time.Second)
	defer cancel()
	cmd := exec.CommandContext(ctx, os.Args[0], "-test.run=^TestHostileLoadChild$", "-test.count=1")
	cmd.Env = append(os.Environ(), hostileDirEnv+"="+dir)
	out, err := cmd.CombinedOutput()
	if ctx.Err() != nil {
		t.Fatalf("the load did not end: %s", out)
	}
	if err != nil {
		t.Fatalf("child: %v\n%s", err, out)
	}
	_, outcome, found := strings.Cut(string(out), "outcome: ")
	if !found {
		t.Fatalf("child printed no outcome:\n%s", out)
	}
	outcome, _, _ = strings.Cut(outcome, "\n")
	var kB, nanos uint64
	if _, err := fmt.Sscanf(string(out[strings.Index(string(out), "peak: "):]), "peak: %d kB\ntook: %d", &kB, &nanos); err != nil {
		t.Fatalf("child printed no peak:\n%s", out)
	}
	return outcome, kB << 10, time.Duration(nanos)
}

// manyVariablesCatalog is a catalog of a million IDs that declare 255 unnamed variables
// each: its variable dictionary is 511 MB in 3 MB of gzip.
func manyVariablesCatalog(t *testing.T) fstest.MapFS {
	const ids, perChunk = 1_000_000, 1000
	le := binary.LittleEndian
	var records, names []byte
	for i := 0; i < ids; i++ {
		name := strconv.FormatInt(int64(i), 36)
		records = le.AppendUint16(records, uint16(len(name)))
		names = append(names, name...)
	}
	dict := []byte("DTR\x00")
	for _, v := range []int{ids, 1, len(names), 1} {
		dict = le.AppendUint32(dict, uint32(v))
	}
	dict = append(append(dict, records...), names...)
	dict = append(le.AppendUint32(dict, ids|1<<24)[:len(dict)+3], 1, 'n')
	d, err := parseDictionary(dict)
	if err != nil {
		t.Fatal(err)
	}
	en := &translationFile{name: "English", identifier: "en", rules: make([]rule, 1), translations: make([]uint32, ids+1)}
	variables := bytes.Repeat(append([]byte{255}, make([]byte, 2*255)...), perChunk)
	return fstest.MapFS{
		"dictionary.gtr.gz": {Data: gzipped(dict)},
		"variables.gtr.gz":  {Data: repeatedGzip([]byte("VTR"), variables, ids/perChunk)},
		"en.gtr.gz":         {Data: gzipped(encodeTranslation(en, d.hash))},
	}
}

// The strings of longTextsCatalog: 32,768 texts of 65,535 zero bytes each.
const longTextsBytes = 32_768 * 65_535

// longTextsCatalog is a catalog of 32,768 IDs, each translated by one text of 65,535 bytes
// (the longest that narrow records describe): records that add up to 2 GiB of strings,
// given as zeros, in 2.7 MB of gzip. The plain catalog lacks its translation file, which is
// head and the zeros.
func longTextsCatalog(t *testing.T) (gz, plain fstest.MapFS, head []byte) {
	const ids, perChunk = 32_768, 32
	le := binary.LittleEndian
	dict := []byte("DTR\x00")
	for _, v := range []int{ids, 1, 4 * ids, 1} {
		dict = le.AppendUint32(dict, uint32(v))
	}
	for i := 0; i < ids; i++ {
		dict = le.AppendUint16(dict, 4)
	}
	for i := 0; i < ids; i++ {
		dict = append(dict, fmt.Sprintf("%04x", i)...)
	}
	dict = append(le.AppendUint32(dict, ids|1<<24)[:len(dict)+3], 1, 'n')
	d, err := parseDictionary(dict)
	if err != nil {
		t.Fatal(err)
	}
	en := &translationFile{name: "English", identifier: "en", rules: make([]rule, ids+1), translations: make([]uint32, ids+1)}
	for i := range en.rules {
		en.rules[i].start = uint32(i * 65_535)
		en.translations[i] = uint32(i)
	}
	head = encodeTranslation(en, d.hash)
	le.PutUint32(head[16:], longTextsBytes)
	vars := append([]byte("VTR"), make([]byte, ids)...)
	gz = fstest.MapFS{
		"dictionary.gtr.gz": {Data: gzipped(dict)},
		"variables.gtr.gz":  {Data: gzipped(vars)},
		"en.gtr.gz":         {Data: repeatedGzip(head, make([]byte, perChunk*65_535), ids/perChunk)},
	}
	return gz, fstest.MapFS{"dictionary.gtr": {Data: dict}, "variables.gtr": {Data: vars}}, head
}
