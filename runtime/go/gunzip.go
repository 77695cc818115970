package translate

// The gzip reader of the compiled files: members decompressed one after the other as the
// file's bytes are read, their data handed on as it comes, with the compiler's messages.

import (
	"bufio"
	"compress/flate"
	"encoding/binary"
	"errors"
	"hash/crc32"
	"io"
)

// Errors of gzip input, in the words of the compiler's own reader.
var (
	errGzipHeader    = errors.New("gzip: invalid header")
	errGzipMethod    = errors.New("gzip: unsupported compression method")
	errGzipCorrupt   = errors.New("gzip: corrupt stream")
	errGzipChecksum  = errors.New("gzip: checksum mismatch")
	errGzipSize      = errors.New("gzip: size mismatch")
	errGzipEnd       = errors.New("gzip: unexpected end of stream")
	errGzipTrailing  = errors.New("gzip: trailing data after the stream")
	errGzipTooLarge  = errors.New("gzip: decompressed size too large")
	errGzipImplausib = errors.New("gzip: implausible decompressed size")
)

// isGzipFault tells whether err is a fault of the gzip data, not of reading the file.
func isGzipFault(err error) bool {
	switch err {
	case errGzipHeader, errGzipMethod, errGzipCorrupt, errGzipChecksum, errGzipSize, errGzipEnd,
		errGzipTrailing, errGzipTooLarge, errGzipImplausib:
		return true
	}
	return false
}

// Flag bits of a gzip member header.
const (
	gzipFlagHcrc     = 0x02
	gzipFlagExtra    = 0x04
	gzipFlagName     = 0x08
	gzipFlagComment  = 0x10
	gzipFlagReserved = 0xe0
)

// Bytes of a gzip member's fixed header, and of its trailer (CRC-32, size modulo 2^32).
const (
	gzipFixedHeaderSize = 10
	gzipTrailerSize     = 8
)

// Deflate cannot expand data by more than this factor, so a gzip file is never allowed to
// claim more than its compressed size times this.
const maxDeflateRatio = 1032

// The first this many bytes of a gzip file's data are held back while they arrive: a file
// whose data ends within them is checked whole before its reader sees any of it. A file
// whose trailer claims more has them handed to its reader first, and nothing more is read
// when they are all that the reader wants (a file that the reader refuses from its header,
// for one). (The compiler's reader does the same.)
const gzipPrefixBytes = 64 << 10

// readGzipHeader reads and checks the gzip member header that r is at, and returns its
// length. Its name and comment are read to their ends but not kept, whatever their size.
func readGzipHeader(r *bufio.Reader) (uint64, error) {
	crc, length := uint32(0), uint64(0)
	// take consumes the next n bytes (at most the reader's buffer) into the header.
	take := func(n int) ([]byte, error) {
		b, err := r.Peek(n)
		if len(b) < n {
			return nil, headerEnded(err)
		}
		crc = crc32.Update(crc, crc32.IEEETable, b)
		length += uint64(n)
		r.Discard(n)
		return b, nil
	}
	fixed, err := take(gzipFixedHeaderSize)
	if err != nil {
		return 0, err
	}
	flags := fixed[3]
	switch {
	case fixed[0] != 0x1f || fixed[1] != 0x8b:
		return 0, errGzipHeader
	case fixed[2] != 8:
		return 0, errGzipMethod
	case flags&gzipFlagReserved != 0:
		return 0, errGzipHeader
	}
	if flags&gzipFlagExtra != 0 {
		size, err := take(2)
		if err != nil {
			return 0, err
		}
		for extra := int(binary.LittleEndian.Uint16(size)); extra > 0; {
			n := extra
			if n > r.Size() {
				n = r.Size()
			}
			if _, err := take(n); err != nil {
				return 0, err
			}
			extra -= n
		}
	}
	for _, flag := range [...]byte{gzipFlagName, gzipFlagComment} {
		for flags&flag != 0 {
			part, err := r.ReadSlice(0)
			crc = crc32.Update(crc, crc32.IEEETable, part)
			length += uint64(len(part))
			if err == nil {
				break
			}
			if err != bufio.ErrBufferFull {
				return 0, headerEnded(err)
			}
		}
	}
	if flags&gzipFlagHcrc != 0 {
		// The low 16 bits of the CRC-32 of the header bytes before it, as zlib checks too.
		before := crc
		check, err := take(2)
		if err != nil {
			return 0, err
		}
		if binary.LittleEndian.Uint16(check) != uint16(before) {
			return 0, errGzipHeader
		}
	}
	return length, nil
}

// headerEnded is the error of a header that the file ends inside, or the read's own.
func headerEnded(err error) error {
	if err == nil || err == io.EOF || err == io.ErrUnexpectedEOF {
		return errGzipHeader
	}
	return err
}

// gunzipTo decompresses the gzip file that r reads, as the compiler reads it and with its
// messages, and hands its data to s as it comes: its members one after the other (RFC
// 1952), the data their concatenation, each member checked by its trailer, never more than
// limit bytes in all. Errors that are not gzip faults are the reader's.
//
// When the file's size and last eight bytes (trailer) could be had before, the size that
// they claim must be at most limit and within what deflate can expand the file to, and the
// faults are reported in the order of the one member that compiled files are: a first
// member whose data does not have the claimed size, then bytes after its trailer that start
// no member, then its checksum. A first member larger than the claim is legal (the claim is
// the last member's size) but is what a hostile file does: unless another member follows it,
// it is a size mismatch, whatever else is wrong with it.
//
// Once s wants no more, the rest is decompressed only to be checked; when s is content
// with the first gzipPrefixBytes of a file claiming more, not at all.
func gunzipTo(r *bufio.Reader, size uint64, trailer []byte, limit uint64, s byteSink) error {
	start, err := readGzipHeader(r)
	if err != nil {
		return err
	}
	if ahead, err := r.Peek(gzipTrailerSize); len(ahead) < gzipTrailerSize {
		if err == io.EOF {
			return errGzipEnd
		}
		return err
	}
	out := gunzipOutput{s: s, buf: make([]byte, gzipPrefixBytes)}
	var claim uint64
	claimed := trailer != nil && size >= start+gzipTrailerSize
	if claimed {
		claim = uint64(binary.LittleEndian.Uint32(trailer[4:]))
		if claim > limit {
			return errGzipTooLarge
		}
		if claim > (size-start-gzipTrailerSize+1)*maxDeflateRatio {
			return errGzipImplausib
		}
		out.stopAtPrefix = claim > gzipPrefixBytes
	}
	// One decompressor serves every member. It reads the bytes it needs one at a time, so
	// after a member's end r is at its trailer.
	zr := flate.NewReader(r)
	total := uint64(0)
	pastClaim := false // the first member has more data than the claim
	for member := 0; ; member++ {
		crc, memberSize := uint32(0), uint64(0)
		for {
			room := out.room()
			n, err := zr.Read(room)
			crc = crc32.Update(crc, crc32.IEEETable, room[:n])
			memberSize += uint64(n)
			total += uint64(n)
			pastClaim = pastClaim || member == 0 && claimed && total > claim
			if total > limit && pastClaim {
				return errGzipSize
			}
			if total > limit {
				return errGzipTooLarge
			}
			if out.wrote(n) {
				return nil
			}
			if err == io.EOF {
				break
			}
			if err != nil {
				return dataFault(err, pastClaim)
			}
		}
		end, err := r.Peek(gzipTrailerSize)
		if len(end) < gzipTrailerSize {
			if err == nil {
				err = io.ErrUnexpectedEOF
			}
			return dataFault(err, pastClaim)
		}
		sumRight := crc == binary.LittleEndian.Uint32(end[:4])
		sizeRight := uint32(memberSize) == binary.LittleEndian.Uint32(end[4:])
		r.Discard(gzipTrailerSize)
		next, err := r.Peek(2)
		if err != nil && err != io.EOF {
			return err
		}
		follows := len(next) == 2 && next[0] == 0x1f && next[1] == 0x8b
		if member == 0 && !follows {
			// The one member of a compiled file.
			switch {
			case pastClaim, claimed && total != claim, len(next) == 0 && !sizeRight:
				return errGzipSize
			case len(next) > 0:
				return errGzipTrailing
			case !sumRight:
				return errGzipChecksum
			}
		}
		switch {
		case !sumRight:
			return errGzipChecksum
		case !sizeRight:
			return errGzipSize
		case len(next) == 0:
			out.end()
			return nil
		case !follows:
			return errGzipTrailing
		}
		pastClaim = false
		if _, err := readGzipHeader(r); err != nil {
			return err
		}
		if err := zr.(flate.Resetter).Reset(r, nil); err != nil {
			return errGzipCorrupt
		}
	}
}

// dataFault is the gzip fault of a member whose data or trailer could not be read for err:
// corrupt data, or a file that ends before them; a size mismatch when the first member is
// already larger than the claim. Any other error is the reader's own.
func dataFault(err error, pastClaim bool) error {
	var corrupt flate.CorruptInputError
	switch {
	case !errors.As(err, &corrupt) && err != io.ErrUnexpectedEOF && err != io.EOF:
		return err
	case pastClaim:
		return errGzipSize
	}
	return errGzipCorrupt
}

// gunzipOutput holds the first gzipPrefixBytes of decompressed data, then hands them and
// the rest on to a byteSink while it wants more. The data is decompressed into its buffer.
type gunzipOutput struct {
	s            byteSink
	buf          []byte
	held         int  // bytes of buf held back, until it is full
	handed       bool // the held bytes have been handed on
	full         bool // the sink wants no more
	stopAtPrefix bool // nothing more is read when the sink is content with the held bytes
}

// room is where the next bytes are decompressed to.
func (o *gunzipOutput) room() []byte {
	if o.handed {
		return o.buf
	}
	return o.buf[o.held:]
}

// wrote takes the n bytes decompressed into room() and tells whether to stop reading.
func (o *gunzipOutput) wrote(n int) bool {
	if o.handed {
		if !o.full && n > 0 {
			o.full = !o.s.add(o.buf[:n])
		}
		return false
	}
	if o.held += n; o.held < len(o.buf) {
		return false
	}
	o.handed = true
	o.full = !o.s.add(o.buf)
	return o.full && o.stopAtPrefix
}

// end hands on what is held back, once the whole file has been checked.
func (o *gunzipOutput) end() {
	if !o.handed && o.held > 0 {
		o.s.add(o.buf[:o.held])
	}
}
