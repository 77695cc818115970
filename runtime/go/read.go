package translate

import (
	"bufio"
	"errors"
	"io"
	"io/fs"
	"path"
)

// Bytes a file may grow by while it is read, beyond the size it had when it was opened. A
// file that holds more by then is refused, as the compiler's reader refuses it: a file
// appended to meanwhile, or extended to gigabytes of holes, costs no more than its size
// promised.
const fileGrowthMargin = 64 << 10

// Bytes read from a file at once.
const readChunkBytes = 64 << 10

// The most room reserved for a gzip file's data before the data has arrived, whatever size
// its header claims (and for a plain file's, when its file system tells no size); beyond
// it, room grows only as bytes are really decompressed, twofold at a time.
const presizeMaxBytes = 1 << 20

// Growing room copies the data into room twice as large, both held at once; room jumps
// straight to the whole size that the header claims once twofold would be at least this
// fraction of it. The last copy is then made while the data is less than this fraction of
// the whole, which a file that holds all it claims thus takes little more than (the rooms
// before, garbage by then, are as large again at most); and room is never more than twice
// this many times the data held.
const growToWholeFraction = 16

// A byteSink takes a compiled file's bytes in order, as they are read or decompressed, and
// tells when it has all that it needs: nothing after that is read.
type byteSink interface {
	// add takes the next bytes and returns whether more are wanted.
	add(p []byte) bool
}

// A sizeHinted sink is told, before the bytes arrive, the most that a plain file can give
// it: its size as its file system tells it, and the growth allowed while it is read.
type sizeHinted interface {
	holdsAtMost(n uint64)
}

// sizedFile collects a file whose fixed header tells its size: first the header, then the
// bytes that what has arrived so far says the file needs. A header that the file's parser
// refuses ends the file at its header, which the parser then refuses as before; so may a
// later part whose fault is found before the bytes it describes are read. Room for a plain
// file is reserved once its header is found sound, for what the header claims within what
// the file holds; for a gzip file, it grows as the bytes arrive, never beyond the claim.
type sizedFile struct {
	// need gives the bytes that the file needs in all, seeing its first len(data) bytes
	// (the header at least), no more than len(data) once it needs no more; and the size
	// that its header claims for the whole file.
	need  func(data []byte) (want, size uint64)
	data  []byte
	want  uint64
	size  uint64
	holds uint64 // the most that the file can give, when that is known; 0 once room is reserved
}

func newSizedFile(headerSize uint64, need func(data []byte) (want, size uint64)) *sizedFile {
	return &sizedFile{need: need, want: headerSize, size: headerSize}
}

func (s *sizedFile) holdsAtMost(n uint64) { s.holds = n }

func (s *sizedFile) add(p []byte) bool {
	for len(p) > 0 {
		n := s.want - uint64(len(s.data))
		if uint64(len(p)) < n {
			n = uint64(len(p))
		}
		s.data = appendWithin(s.data, p[:n], s.size)
		p = p[n:]
		if uint64(len(s.data)) < s.want {
			continue
		}
		if s.want, s.size = s.need(s.data); s.want <= uint64(len(s.data)) {
			s.want = uint64(len(s.data))
			return false
		}
		if room := s.size; s.holds > 0 {
			if room > s.holds {
				room = s.holds
			}
			if room > uint64(cap(s.data)) {
				s.data = append(make([]byte, 0, room), s.data...)
			}
			s.holds = 0
		}
	}
	return uint64(len(s.data)) < s.want
}

// appendWithin appends p to data, which is to hold at most size bytes: room grows to
// presizeMaxBytes at once, then twofold, and to size once twofold is a growToWholeFraction
// of it; never beyond size.
func appendWithin(data, p []byte, size uint64) []byte {
	need := uint64(len(data)) + uint64(len(p))
	if need <= uint64(cap(data)) {
		return append(data, p...)
	}
	room := 2 * uint64(cap(data))
	if room < presizeMaxBytes {
		room = presizeMaxBytes
	}
	if room > size || room >= size/growToWholeFraction {
		room = size
	}
	if room < need {
		room = need
	}
	return append(append(make([]byte, 0, room), data...), p...)
}

var errNotRegular = errors.New("Not a regular file")

// readCompiled reads a compiled file into s, decompressing a gzip one as its bytes are
// read, and stops as soon as s has all it needs: what s keeps is all that a file's data
// costs. Only regular files are read (a symbolic link is followed to its file): a FIFO or a
// device could block or never end. A file larger than limit, or than a gzip file
// decompressing to at most limit bytes can be, is refused from its size before anything is
// read; one that grows by more than fileGrowthMargin meanwhile, while it is read.
func readCompiled(fsys fs.FS, dir string, f compiledFile, what string, limit uint64, s byteSink) *LoadError {
	fail := func(err error) *LoadError {
		return &LoadError{Kind: ReadFailed, File: f.shown, Message: "Could not open " + what + " " + quote(f.shown) + ": " + err.Error(), Err: err}
	}
	tooLarge := func(most uint64) *LoadError {
		return loadError(CorruptFile, f, what, errors.New("File is larger than "+u32s(most)+" bytes"))
	}
	readLimit := limit
	if f.gzip {
		// A member that decompresses to at most limit bytes is at most this large.
		readLimit = limit + limit/8 + 1<<20
	}
	name := path.Join(dir, f.name)
	// Asked before the file is opened, since opening a FIFO waits for a writer.
	if info, err := fs.Stat(fsys, name); err == nil && !info.Mode().IsRegular() {
		return fail(errNotRegular)
	}
	h, err := fsys.Open(name)
	if err != nil {
		return fail(err)
	}
	defer h.Close()
	r := &boundedReader{r: h, most: readLimit}
	size := uint64(0) // as the file system gives it
	if info, err := h.Stat(); err == nil {
		if !info.Mode().IsRegular() {
			return fail(errNotRegular)
		}
		if info.Size() > 0 {
			size = uint64(info.Size())
		}
		if size > readLimit {
			return tooLarge(readLimit)
		}
		if size+fileGrowthMargin < readLimit {
			r.most, r.grew = size+fileGrowthMargin, true
		}
	}
	grown := func(err error) *LoadError {
		if err != errReadBeyond {
			return fail(err)
		}
		if r.grew {
			return fail(errors.New("File grew by more than " + u32s(fileGrowthMargin) + " bytes while it was read"))
		}
		return tooLarge(readLimit)
	}
	if !f.gzip {
		if hinted, ok := s.(sizeHinted); ok && r.grew {
			hinted.holdsAtMost(r.most)
		}
		chunk := make([]byte, readChunkBytes)
		for {
			n, err := r.Read(chunk)
			if n > 0 && !s.add(chunk[:n]) {
				return nil
			}
			if err == io.EOF {
				return nil
			}
			if err != nil {
				return grown(err)
			}
		}
	}
	// With the file's end at hand, the size that its trailer claims is checked before the
	// data is decompressed.
	var trailer []byte
	if at, ok := h.(io.ReaderAt); ok && size >= gzipFixedHeaderSize+gzipTrailerSize {
		trailer = make([]byte, gzipTrailerSize)
		if n, _ := at.ReadAt(trailer, int64(size-gzipTrailerSize)); n < gzipTrailerSize {
			trailer = nil
		}
	}
	if err := gunzipTo(bufio.NewReaderSize(r, readChunkBytes), size, trailer, limit, s); err != nil {
		if isGzipFault(err) {
			return loadError(CorruptFile, f, what, err)
		}
		return grown(err)
	}
	return nil
}

// errReadBeyond: a file holds more bytes than its reader allows.
var errReadBeyond = errors.New("read beyond the bound")

// boundedReader reads at most most bytes; a file that has more fails with errReadBeyond
// as soon as the first byte beyond them is read.
type boundedReader struct {
	r    io.Reader
	most uint64
	read uint64
	grew bool // most is set by the file's size, not by the limit of its kind
}

func (b *boundedReader) Read(p []byte) (int, error) {
	if b.read > b.most {
		return 0, errReadBeyond
	}
	if left := b.most - b.read + 1; uint64(len(p)) > left {
		p = p[:left]
	}
	n, err := b.r.Read(p)
	if b.read += uint64(n); b.read > b.most {
		return n - int(b.read-b.most), errReadBeyond
	}
	return n, err
}
