package translate

import (
	"bufio"
	"bytes"
	"compress/flate"
	"compress/gzip"
	"embed"
	"encoding/binary"
	"errors"
	"hash/crc32"
	"io"
	"io/fs"
	"os"
	"path/filepath"
	"regexp"
	"runtime"
	"strings"
	"testing"
	"testing/fstest"
)

//go:embed testdata/compiled-gz
var embeddedCatalog embed.FS

// copyDir reads a fixture directory into a map file system.
func copyDir(t testing.TB, dir string) fstest.MapFS {
	t.Helper()
	m := fstest.MapFS{}
	entries, err := os.ReadDir(dir)
	if err != nil {
		t.Fatal(err)
	}
	for _, e := range entries {
		data, err := os.ReadFile(filepath.Join(dir, e.Name()))
		if err != nil {
			t.Fatal(err)
		}
		m[e.Name()] = &fstest.MapFile{Data: data}
	}
	return m
}

// renderAll renders every ID of every language with a few counts.
func renderAll(c *Catalog) []string {
	var out []string
	for _, id := range c.Languages() {
		l, _ := c.Language(id)
		for t := TransIndex(0); t < numFixtureIDs; t++ {
			for _, n := range []int64{0, 1, 3, 15, 60} {
				out = append(out, id+": "+l.Plural(t, n, "s", 2, 3, 4, 5, 6, 7.5, 8.5, true, "a"))
			}
			out = append(out, id+": "+l.Text(t, "s", 2))
		}
	}
	return out
}

func TestPlainGzipAndEmbeddedFilesAgree(t *testing.T) {
	plain := fixture(t)
	gz, err := Load("testdata/compiled-gz", "en")
	if err != nil {
		t.Fatal(err)
	}
	embedded, err := LoadFS(embeddedCatalog, "testdata/compiled-gz", "en")
	if err != nil {
		t.Fatal(err)
	}
	// Every compressed file again, its data split between two gzip members.
	split := copyDir(t, "testdata/compiled-gz")
	for _, f := range split {
		data := gunzipped(t, f.Data)
		f.Data = append(gzipped(data[:len(data)/2]), gzipped(data[len(data)/2:])...)
	}
	members, err := LoadFS(split, ".", "en")
	if err != nil {
		t.Fatal(err)
	}
	want := renderAll(plain)
	for name, c := range map[string]*Catalog{"gzip": gz, "embedded": embedded, "two members": members} {
		if got := strings.Join(c.Languages(), " "); got != "de de-AT en fr" {
			t.Errorf("%s languages: %s", name, got)
		}
		if got := renderAll(c); strings.Join(got, "\n") != strings.Join(want, "\n") {
			t.Errorf("%s renders differently from the plain files", name)
		}
	}
	if plain.Default().Identifier() != "en" || lang(t, plain, "de-AT").Fallback().Identifier() != "de" ||
		lang(t, plain, "de").Fallback() != plain.Default() || plain.Default().Fallback() != plain.Default() {
		t.Error("fallback links are wrong")
	}
	if n := lang(t, plain, "de-AT").Name(); n != "Deutsch (Österreich)" {
		t.Errorf("name %q", n)
	}
}

func TestMatch(t *testing.T) {
	c := fixture(t)
	cases := []struct {
		preferred []string
		want      string
	}{
		{[]string{"de-AT"}, "de-AT"},
		{[]string{"de-CH"}, "de"},
		{[]string{"fr-CA", "de"}, "fr"},
		{[]string{"ja", "de"}, "de"},
		{[]string{"ja"}, "en"},
		{[]string{"not a tag!"}, "en"},
		{nil, "en"},
		{[]string{"ja, fr;q=0.8, de;q=0.9"}, "de"},
	}
	for _, tc := range cases {
		if got := c.Match(tc.preferred...).Identifier(); got != tc.want {
			t.Errorf("Match(%q) = %s, want %s", tc.preferred, got, tc.want)
		}
	}
}

// encodeTranslation writes a translation file as the compiler does (narrow records).
func encodeTranslation(f *translationFile, hash [hashSize]byte) []byte {
	le := binary.LittleEndian
	var settings []byte
	for _, s := range []string{f.name, f.identifier, f.fallbackName, f.missingPluralRule} {
		settings = le.AppendUint16(settings, uint16(len(s)))
		settings = append(settings, s...)
	}
	nR, nT := len(f.rules)-1, len(f.translations)-1
	out := []byte("GTR\x04")
	for _, v := range []int{nR, nT, len(settings), len(f.data)} {
		out = le.AppendUint32(out, uint32(v))
	}
	out = append(out, hash[:]...)
	out = append(out, settings...)
	for i := 0; i < nR; i++ {
		out = le.AppendUint16(out, uint16(f.rules[i+1].start-f.rules[i].start))
		out = append(out, f.rules[i].op, f.rules[i].i0)
	}
	for i := 0; i < nT; i++ {
		out = append(out, byte(f.translations[i+1]-f.translations[i]))
	}
	return append(out, f.data...)
}

func gzipped(data []byte) []byte {
	var b bytes.Buffer
	w := gzip.NewWriter(&b)
	w.Write(data)
	w.Close()
	return b.Bytes()
}

// wholeFile is a byteSink that wants every byte.
type wholeFile struct{ data []byte }

func (w *wholeFile) add(p []byte) bool {
	w.data = append(w.data, p...)
	return true
}

// keptNothing is a byteSink that wants every byte and keeps none.
type keptNothing struct{}

func (keptNothing) add(p []byte) bool { return true }

// gunzip decompresses a whole gzip file as the loader reads one, its last bytes first.
func gunzip(compressed []byte, limit uint64) ([]byte, error) {
	w := &wholeFile{}
	if err := gunzipInto(compressed, limit, w); err != nil {
		return nil, err
	}
	return w.data, nil
}

// gunzipInto decompresses a gzip file into s as the loader reads one, its last bytes first.
func gunzipInto(compressed []byte, limit uint64, s byteSink) error {
	var trailer []byte
	if len(compressed) >= gzipFixedHeaderSize+gzipTrailerSize {
		trailer = compressed[len(compressed)-gzipTrailerSize:]
	}
	return gunzipTo(bufio.NewReader(bytes.NewReader(compressed)), uint64(len(compressed)), trailer, limit, s)
}

func gunzipped(t *testing.T, data []byte) []byte {
	t.Helper()
	r, err := gzip.NewReader(bytes.NewReader(data))
	if err != nil {
		t.Fatal(err)
	}
	out, err := io.ReadAll(r)
	if err != nil {
		t.Fatal(err)
	}
	return out
}

func TestLoadErrors(t *testing.T) {
	base := copyDir(t, "testdata/compiled")
	dictionaryData := base["dictionary.gtr"].Data
	deAT := base["de-AT.gtr"].Data
	d, err := parseDictionary(dictionaryData)
	if err != nil {
		t.Fatal(err)
	}
	de, err := parseTranslation(base["de.gtr"].Data, d)
	if err != nil {
		t.Fatal(err)
	}
	patched := func(data []byte, at int, b ...byte) []byte {
		out := append([]byte(nil), data...)
		copy(out[at:], b)
		return out
	}
	u32 := func(v uint32) []byte { return binary.LittleEndian.AppendUint32(nil, v) }
	withFallback := func(name string) []byte {
		g := *de
		g.fallbackName = name
		return encodeTranslation(&g, d.hash)
	}
	gzDir := copyDir(t, "testdata/compiled-gz")
	gzDictionary := gzDir["dictionary.gtr.gz"].Data

	const (
		loadDict = "Could not load compiled dictionary file “dictionary.gtr”: "
		loadDeAT = "Could not load compiled translation file “de-AT.gtr”: "
		loadVars = "Could not load compiled variable dictionary file “variables.gtr”: "
		loadGzip = "Could not load compiled dictionary file “dictionary.gtr.gz”: "
	)
	cases := []struct {
		name    string
		fsys    fstest.MapFS
		changes map[string][]byte // nil removes the file
		def     string
		kind    ErrorKind
		want    string
	}{
		{"dictionary shorter than its header", base, map[string][]byte{"dictionary.gtr": dictionaryData[:10]}, "en", CorruptFile, loadDict + "@0 File ended early"},
		{"dictionary cut in the ID names", base, map[string][]byte{"dictionary.gtr": dictionaryData[:40]}, "en", CorruptFile, loadDict + "@20 Read error [translation IDs] File ended early"},
		{"dictionary magic", base, map[string][]byte{"dictionary.gtr": patched(dictionaryData, 2, 'X')}, "en", CorruptFile, loadDict + "@0 Invalid file header"},
		{"dictionary namespace cap", base, map[string][]byte{"dictionary.gtr": patched(dictionaryData, 8, u32(1001)...)}, "en", CorruptFile, loadDict + "@0 Num Namespaces cannot be larger than 1,000"},
		{"dictionary ID lengths short of idsSize", base, map[string][]byte{"dictionary.gtr": patched(dictionaryData, 12, u32(0x49)...)}, "en", CorruptFile, loadDict + "@46 Length of accumulated [translation IDs] data read (72) did not reach the end (73)"},
		{"dictionary namespace counts wrong", base, map[string][]byte{"dictionary.gtr": patched(dictionaryData, 20+26+72, 12)}, "en", CorruptFile, loadDict + "@122 Length of accumulated [translation ID offsets] data read (14) at index (1) has exceeded given data length (13)"},
		{"dictionary file missing", base, map[string][]byte{"dictionary.gtr": nil}, "en", MissingFile, "No compiled dictionary file “dictionary.gtr” or “dictionary.gtr.gz” in “.”"},
		{"both dictionaries", base, map[string][]byte{"dictionary.gtr.gz": gzDictionary}, "en", MissingFile, "Both “dictionary.gtr” and “dictionary.gtr.gz” are in “.”: remove the stale one"},
		{"variables missing", base, map[string][]byte{"variables.gtr": nil}, "en", MissingFile, "No compiled variable dictionary file “variables.gtr” in “.”"},
		{"variables header short", base, map[string][]byte{"variables.gtr": []byte("VT")}, "en", CorruptFile, loadVars + "Could not read header"},
		{"variables header wrong", base, map[string][]byte{"variables.gtr": []byte("VTX\x00")}, "en", CorruptFile, loadVars + "Header invalid"},
		{"variables cut", base, map[string][]byte{"variables.gtr": base["variables.gtr"].Data[:20]}, "en", CorruptFile, loadVars + "File ended early"},
		{"hash mismatch", base, map[string][]byte{"de-AT.gtr": patched(deAT, 25, deAT[25]^1)}, "en", DictionaryMismatch, loadDeAT + "@20 Dictionary does not match"},
		{"translation count", base, map[string][]byte{"de-AT.gtr": patched(deAT, 8, u32(12)...)}, "en", CorruptFile, loadDeAT + "@0 Number of translations (12) does not match number in dictionary (13)"},
		{"record width", base, map[string][]byte{"de-AT.gtr": patched(deAT, 3, 5)}, "en", CorruptFile, loadDeAT + "@3 Invalid translation string size (5 != (4 || 8))"},
		{"gigabyte strings claimed", base, map[string][]byte{"de-AT.gtr": patched(deAT, 16, u32(2_000_000_000)...)}, "en", CorruptFile, loadDeAT + "@81 Length of accumulated [rules] data read (6) did not reach the end (2000000000)"},
		{"data size cap", base, map[string][]byte{"de-AT.gtr": patched(deAT, 16, u32(4_000_000_000)...)}, "en", CorruptFile, loadDeAT + "@0 Data size cannot be larger than 3,758,096,384"},
		{"settings claimed beyond the file", base, map[string][]byte{"de-AT.gtr": patched(deAT, 12, u32(1_000_000)...)}, "en", CorruptFile, loadDeAT + "@40 File ended early"},
		{"rule counts too many", base, map[string][]byte{"de-AT.gtr": patched(deAT, 81, 2)}, "en", CorruptFile, loadDeAT + "@81 Length of accumulated [rule slices] data read (2) at index (0) has exceeded given data length (1)"},
		{"translation file cut", base, map[string][]byte{"de-AT.gtr": deAT[:len(deAT)-1]}, "en", CorruptFile, loadDeAT + "@94 File ended early"},
		{"settings not consumed", base, map[string][]byte{"de-AT.gtr": patched(deAT, 40+2+21+2+5+2+2, 0)}, "en", CorruptFile, loadDeAT + "@76 Settings length not completely consumed (36!=37)"},
		{"identifier differs from the file name", base, map[string][]byte{"it.gtr": base["de.gtr"].Data}, "en", CorruptFile, "Compiled translation file “it.gtr” language identifier “de” does not match"},
		{"fallback missing", base, map[string][]byte{"de.gtr": nil}, "en", FallbackFailed, "Compiled translation file “de-AT.gtr”: Fallback “de” does not exist"},
		{"fallback loop", base, map[string][]byte{"de.gtr": withFallback("de-AT")}, "en", FallbackFailed, "Compiled translation file “de.gtr”: Language “de” fallback “de-AT” could not be set"},
		{"fallback to itself", base, map[string][]byte{"de.gtr": withFallback("de")}, "en", FallbackFailed, "Compiled translation file “de.gtr”: Language “de” fallback “de” could not be set"},
		{"default language missing", base, nil, "it", MissingFile, "No compiled translation file “it.gtr” of the default language “it” in “.”"},
		{"not gzip", gzDir, map[string][]byte{"dictionary.gtr.gz": dictionaryData}, "en", CorruptFile, loadGzip + "gzip: invalid header"},
		{"gzip cut", gzDir, map[string][]byte{"dictionary.gtr.gz": gzDictionary[:15]}, "en", CorruptFile, loadGzip + "gzip: unexpected end of stream"},
		{"gzip checksum", gzDir, map[string][]byte{"dictionary.gtr.gz": patched(gzDictionary, len(gzDictionary)-8, gzDictionary[len(gzDictionary)-8]^1)}, "en", CorruptFile, loadGzip + "gzip: checksum mismatch"},
		{"gzip claims gigabytes", gzDir, map[string][]byte{"dictionary.gtr.gz": patched(gzDictionary, len(gzDictionary)-4, u32(0xFFFFFFF0)...)}, "en", CorruptFile, loadGzip + "gzip: decompressed size too large"},
		{"gzip claims more than deflate gives", gzDir, map[string][]byte{"dictionary.gtr.gz": patched(gzDictionary, len(gzDictionary)-4, u32(30_000_000)...)}, "en", CorruptFile, loadGzip + "gzip: implausible decompressed size"},
		// Bytes after the member that do not start another one.
		{"gzip bytes appended", gzDir, map[string][]byte{"dictionary.gtr.gz": bytes.Join([][]byte{gzDictionary, []byte("junk"), gzDictionary[len(gzDictionary)-8:]}, nil)}, "en", CorruptFile, loadGzip + "gzip: trailing data after the stream"},
	}
	for _, tc := range cases {
		fsys := fstest.MapFS{}
		for k, v := range tc.fsys {
			fsys[k] = v
		}
		for name, data := range tc.changes {
			if data == nil {
				delete(fsys, name)
			} else {
				fsys[name] = &fstest.MapFile{Data: data}
			}
		}
		c, err := LoadFS(fsys, ".", tc.def)
		var le *LoadError
		if c != nil || !errors.As(err, &le) {
			t.Errorf("%s: got %v, %v", tc.name, c, err)
			continue
		}
		if le.Message != tc.want || le.Kind != tc.kind {
			t.Errorf("%s:\n got %d %q\nwant %d %q", tc.name, le.Kind, le.Message, tc.kind, tc.want)
		}
	}
}

// The gzip reader's messages are the compiler's for the same faults.
func TestGunzipMessages(t *testing.T) {
	var plain []byte
	for i, x := 0, uint32(1); i < 100_000; i++ {
		x = x*1103515245 + 12345
		plain = append(plain, byte('a'+x%26))
	}
	good := gzipped(plain)
	changed := func(change func(b []byte) []byte) []byte { return change(append([]byte(nil), good...)) }
	trailer := good[len(good)-8:]
	join := func(parts ...[]byte) []byte { return bytes.Join(parts, nil) }
	withHeader := func(flags byte, fields ...byte) []byte {
		return join([]byte{0x1f, 0x8b, 8, flags, 0, 0, 0, 0, 0, 0xff}, fields, good[10:])
	}
	cases := []struct {
		name  string
		input []byte
		want  string
	}{
		{"empty", nil, "gzip: invalid header"},
		{"not gzip", []byte("DTR\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"), "gzip: invalid header"},
		{"header only", good[:12], "gzip: unexpected end of stream"},
		{"method", changed(func(b []byte) []byte { b[2] = 7; return b }), "gzip: unsupported compression method"},
		{"reserved flag", changed(func(b []byte) []byte { b[3] = 0x20; return b }), "gzip: invalid header"},
		{"name without its end", withHeader(0x08, 'n', 'a', 'm', 'e')[:14], "gzip: invalid header"},
		{"extra field beyond the file", withHeader(0x04, 0xff, 0xff)[:30], "gzip: invalid header"},
		{"cut inside the data", join(good[:len(good)/2], trailer), "gzip: corrupt stream"},
		{"checksum", changed(func(b []byte) []byte { b[len(b)-8] ^= 1; return b }), "gzip: checksum mismatch"},
		{"huge claim", changed(func(b []byte) []byte { b[len(b)-1] = 0x7f; return b }), "gzip: implausible decompressed size"},
		{"size", changed(func(b []byte) []byte { b[len(b)-4] ^= 1; return b }), "gzip: size mismatch"},
		{"garbled", changed(func(b []byte) []byte {
			for i := 10; i < 20; i++ {
				b[i] = 0xff
			}
			return b
		}), "gzip: corrupt stream"},
		{"bytes between the data and the trailer", join(good[:len(good)-8], []byte("junk"), trailer), "gzip: trailing data after the stream"},
	}
	for _, tc := range cases {
		if _, err := gunzip(tc.input, maxTranslationFileBytes); err == nil || err.Error() != tc.want {
			t.Errorf("%s: got %v, want %s", tc.name, err, tc.want)
		}
	}
	if _, err := gunzip(good, 99_999); err == nil || err.Error() != "gzip: decompressed size too large" {
		t.Errorf("limit: got %v", err)
	}
	// A header checksum is the low 16 bits of the CRC-32 of the header bytes before it.
	withHeaderCRC := func(flags byte, fields ...byte) []byte {
		head := join([]byte{0x1f, 0x8b, 8, flags | 0x02, 0, 0, 0, 0, 0, 0xff}, fields)
		crc := crc32.ChecksumIEEE(head)
		return join(head, []byte{byte(crc), byte(crc >> 8)}, good[10:])
	}
	wrongCRC := withHeaderCRC(0x08|0x10, 'a', 0, 'c', 0)
	wrongCRC[14] ^= 1
	if _, err := gunzip(wrongCRC, maxTranslationFileBytes); err == nil || err.Error() != "gzip: invalid header" {
		t.Errorf("header checksum: got %v", err)
	}
	for _, input := range [][]byte{good, withHeaderCRC(0x08|0x10, 'a', 0, 'c', 0), withHeader(0x04, 2, 0, 'x', 'y')} {
		if out, err := gunzip(input, maxTranslationFileBytes); err != nil || !bytes.Equal(out, plain) {
			t.Errorf("valid stream: %v", err)
		}
	}
}

// Members one after the other give their data concatenated; each is checked.
func TestGunzipReadsMembersOneAfterTheOther(t *testing.T) {
	var large []byte
	for i, x := 0, uint32(1); i < 200_000; i++ {
		x = x*1103515245 + 12345
		large = append(large, byte('a'+x%26))
	}
	small := []byte("small member")
	cases := []struct {
		name  string
		parts [][]byte
	}{
		{"two small", [][]byte{small, large[:3000]}},
		{"an empty member between", [][]byte{small, nil, small}},
		{"large, then small: the last claim is below the whole", [][]byte{large, small}},
		{"small, then large", [][]byte{small, large}},
		{"large, then less large: the first beyond the claim", [][]byte{large, large[:100_000]}},
	}
	for _, tc := range cases {
		var gz, whole []byte
		for _, part := range tc.parts {
			gz = append(gz, gzipped(part)...)
			whole = append(whole, part...)
		}
		if out, err := gunzip(gz, maxTranslationFileBytes); err != nil || !bytes.Equal(out, whole) {
			t.Errorf("%s: %v", tc.name, err)
		}
		// The limit holds for the whole, not only for the last member's claim.
		if _, err := gunzip(gz, uint64(len(whole)-1)); err != errGzipTooLarge {
			t.Errorf("%s, limited: got %v", tc.name, err)
		}
	}
	broken := func(b []byte) []byte {
		b = append([]byte(nil), b...)
		b[len(b)-8] ^= 1
		return b
	}
	join := func(parts ...[]byte) []byte { return bytes.Join(parts, nil) }
	for _, tc := range []struct {
		name  string
		input []byte
		want  error
	}{
		{"second member's checksum", join(gzipped(small), broken(gzipped(large))), errGzipChecksum},
		{"first member's checksum", join(broken(gzipped(small)), gzipped(large)), errGzipChecksum},
		{"bytes after the last member", join(gzipped(small), gzipped(small), []byte("junk"), gzipped(small)[len(gzipped(small))-8:]), errGzipTrailing},
		{"second member's header", join(gzipped(small), []byte{0x1f, 0x8b, 7, 0, 0, 0, 0, 0, 0, 0xff}, gzipped(small)[10:]), errGzipMethod},
	} {
		if _, err := gunzip(tc.input, maxTranslationFileBytes); err != tc.want {
			t.Errorf("%s: got %v, want %v", tc.name, err, tc.want)
		}
	}
}

// zerosClaiming is a gzip member of count zeros after a stored block of stored, whose
// trailer claims claim bytes.
func zerosClaiming(count int, claim uint32, stored []byte) []byte {
	var b bytes.Buffer
	b.Write([]byte{0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff})
	// A stored block that is not the last: its header bits, then LEN and NLEN.
	n := uint16(len(stored))
	b.Write([]byte{0, byte(n), byte(n >> 8), byte(^n), byte(^n >> 8)})
	b.Write(stored)
	w, _ := flate.NewWriter(&b, 6)
	w.Write(make([]byte, count))
	w.Close()
	b.Write(binary.LittleEndian.AppendUint32(make([]byte, 4), claim))
	return b.Bytes()
}

// A file of one member with more data than it claims is a size mismatch, found in room that
// does not follow the data.
func TestGunzipOneMemberBeyondItsClaim(t *testing.T) {
	const zeros = 4 << 20 // in 4 KiB, which deflate's bound alone would let grow that far
	for _, tc := range []struct {
		name   string
		stored []byte
	}{
		{"no magic bytes in the file", nil},
		// Another member could follow a first one of any size here, so the first is
		// decompressed to its end, but into nothing.
		{"magic bytes after the largest size", []byte{0xff, 0xff, 0xff, 0xff, 0x1f, 0x8b}},
	} {
		for _, claim := range []uint32{100, 100_000} {
			gz := zerosClaiming(zeros, claim, tc.stored)
			var before, after runtime.MemStats
			runtime.ReadMemStats(&before)
			err := gunzipInto(gz, maxTranslationFileBytes, &keptNothing{})
			runtime.ReadMemStats(&after)
			if err != errGzipSize {
				t.Errorf("%s, claim %d: got %v", tc.name, claim, err)
			}
			// Room for the claim, and the decompressors' own state.
			if got := after.TotalAlloc - before.TotalAlloc; got > uint64(claim)+512<<10 {
				t.Errorf("%s, claim %d: %d bytes allocated", tc.name, claim, got)
			}
		}
	}
}

// Compiled files, each damaged in one byte where the first fault that a file of one member
// shows is a wrong size, not the damage that decompressing on would reach.
func TestGunzipDamagedCompiledFilesReportTheirFirstFault(t *testing.T) {
	// The compiled dictionary and German translation of a small project.
	dictionary := []byte("" +
		"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff\x05\x80\x31\x0a\x80\x20" +
		"\x14\x86\xbf\x78\x88\x53\x97\x8a\xa0\x5a\xc3\x0b\x38\xfc\xdb\x53" +
		"\x41\x5d\xbc\xbd\xdc\xe9\xc7\x80\x03\x38\x81\x08\x04\x02\xc6\x2b" +
		"\xf7\xf6\x4d\x95\x71\x2d\x19\xc4\x47\x55\x3d\xfb\x06\xd6\x52\x15" +
		"\xfb\x32\x00\x00\x00")
	de := []byte("" +
		"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff\x73\x0f\x09\x62\x61\x61" +
		"\x60\x60\x60\x66\x60\x60\x10\x62\x60\x60\x50\x67\x60\x60\x78\x33" +
		"\xc3\x4d\xe6\xda\xc1\x86\x0b\x47\x4d\xab\xd5\xf2\xdb\x85\xd3\x8a" +
		"\xdc\xce\x9e\x60\x67\x70\x49\x2d\x2d\x29\x4e\xce\x60\x62\x48\x49" +
		"\x65\x60\x60\x64\x88\xe3\x64\x60\x60\xe0\x66\x60\x64\xe4\x66\x60" +
		"\x60\xe0\x60\x60\x60\x60\x64\x62\xf4\x48\xcc\xc9\xc9\x57\xf8\xcf" +
		"\xc8\xe8\x9a\x99\xa7\xe0\x58\x54\x92\x99\x9d\x9a\xf3\x9f\x81\x07" +
		"\xc6\x0c\x29\x4e\xce\x38\xbc\xa7\xb8\x18\x00\x0c\xe8\x28\x55\x74" +
		"\x00\x00\x00")
	for _, tc := range []struct {
		file string
		at   int
		flip byte
		want error
	}{
		{"dictionary", 59, 0xff, errGzipSize},
		{"dictionary", 59, 0x80, errGzipSize},
		{"dictionary", 60, 0xff, errGzipSize},
		{"dictionary", 60, 0x01, errGzipSize},
		{"de", 69, 0xff, errGzipSize},
		{"de", 73, 0xff, errGzipSize},
		{"de", 95, 0xff, errGzipSize},
		{"de", 109, 0x80, errGzipSize},
		{"de", 111, 0x01, errGzipSize},
		{"de", 112, 0x80, errGzipSize},
		{"de", 121, 0xff, errGzipSize},
	} {
		file := map[string][]byte{"dictionary": dictionary, "de": de}[tc.file]
		if _, err := gunzip(file, maxTranslationFileBytes); err != nil {
			t.Fatalf("%s: %v", tc.file, err)
		}
		damaged := append([]byte(nil), file...)
		damaged[tc.at] ^= tc.flip
		if _, err := gunzip(damaged, maxTranslationFileBytes); err != tc.want {
			t.Errorf("%s at %d: got %v, want %v", tc.file, tc.at, err, tc.want)
		}
	}
	// Cut short, with a trailer claiming less than the data that is left: the deflate data
	// ends at the trailer, which is not read as data.
	var plain []byte
	for i, x := 0, uint32(1); i < 300_000; i++ {
		x = x*1103515245 + 12345
		plain = append(plain, "ab c\n"[x>>16%5])
	}
	whole := gzipped(plain)
	for _, claim := range []uint32{100, 70_000} {
		cut := append(append([]byte(nil), whole[:len(whole)/2]...), 0, 0, 0, 0)
		cut = binary.LittleEndian.AppendUint32(cut, claim)
		if _, err := gunzip(cut, maxTranslationFileBytes); err != errGzipSize {
			t.Errorf("cut, claim %d: got %v", claim, err)
		}
	}
}

func TestLoadReportsTheFileSystemError(t *testing.T) {
	_, err := Load(filepath.Join(t.TempDir(), "absent"), "en")
	var le *LoadError
	if !errors.As(err, &le) || le.Kind != ReadFailed || !errors.Is(err, fs.ErrNotExist) {
		t.Fatalf("got %v", err)
	}
}

// Compiled files may be symbolic links, as in a mounted configuration volume whose
// entries link into a hidden data directory.
func TestLoadFollowsSymbolicLinks(t *testing.T) {
	source, err := filepath.Abs("testdata/compiled")
	if err != nil {
		t.Fatal(err)
	}
	dir := t.TempDir()
	entries, err := os.ReadDir(source)
	if err != nil {
		t.Fatal(err)
	}
	for _, e := range entries {
		if err := os.Symlink(filepath.Join(source, e.Name()), filepath.Join(dir, e.Name())); err != nil {
			t.Fatal(err)
		}
	}
	c, err := Load(dir, "en")
	if err != nil {
		t.Fatal(err)
	}
	if got := strings.Join(c.Languages(), " "); got != "de de-AT en fr" {
		t.Errorf("languages: %s", got)
	}
	// A link that leads nowhere is an error that names it.
	if err := os.Remove(filepath.Join(dir, "de-AT.gtr")); err != nil {
		t.Fatal(err)
	}
	if err := os.Symlink(filepath.Join(dir, "absent"), filepath.Join(dir, "de-AT.gtr")); err != nil {
		t.Fatal(err)
	}
	var le *LoadError
	if _, err := Load(dir, "en"); !errors.As(err, &le) || le.Kind != ReadFailed || !strings.Contains(le.Message, "de-AT.gtr") {
		t.Errorf("dangling link: %v", err)
	}
}

// The module path is the import path that the generator writes, and the offline module
// file used by the tests is the published one plus its replace line.
func TestModuleFiles(t *testing.T) {
	goMod, err := os.ReadFile("go.mod")
	if err != nil {
		t.Fatal(err)
	}
	offline, err := os.ReadFile("testdata/offline.mod")
	if err != nil {
		t.Fatal(err)
	}
	replace := "\nreplace golang.org/x/text => /usr/share/gocode/src/golang.org/x/text\n"
	if string(offline) != string(goMod)+replace {
		t.Errorf("testdata/offline.mod must be go.mod followed by%s", replace)
	}
	header, err := os.ReadFile("../../src/go/go_writer.h")
	if errors.Is(err, fs.ErrNotExist) {
		t.Skip("not inside the zavrin source tree")
	} else if err != nil {
		t.Fatal(err)
	}
	m := regexp.MustCompile(`kTranslatePackageImportPath = "([^"]+)"`).FindSubmatch(header)
	if m == nil {
		t.Fatal("kTranslatePackageImportPath not found in go_writer.h")
	}
	if !strings.HasPrefix(string(goMod), "module "+string(m[1])+"\n") {
		t.Errorf("go.mod must declare module %s", m[1])
	}
}
