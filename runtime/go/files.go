package translate

import (
	"bytes"
	"crypto/sha1"
	"encoding/binary"
	"errors"
	"strconv"

	"golang.org/x/text/language"
)

// Soft caps of the dictionary file, the same as the compiler's: a header above one of them
// is refused before anything is read.
const (
	dictMaxTranslations  = 1_000_000
	dictMaxNamespaces    = 1_000
	dictMaxIdsSize       = 33_554_432 // 32 MiB of translation ID names
	dictMaxNamespaceSize = 1_048_576  // 1 MiB of namespace names
)

// Soft caps of the translation file.
const (
	langMaxRules        = 1_000_000
	langMaxTranslations = 1_000_000
	langMaxSettingsSize = 1_048_576     // 1 MiB
	langMaxDataSize     = 3_758_096_384 // 3.5 GiB of texts
)

// Largest file of each kind that the caps allow; a (decompressed) file is never read
// beyond it.
const (
	maxDictionaryFileBytes  = 20 + 2*dictMaxTranslations + 4*dictMaxNamespaces + dictMaxIdsSize + dictMaxNamespaceSize
	maxTranslationFileBytes = 40 + 8*langMaxRules + langMaxTranslations + langMaxSettingsSize + langMaxDataSize
	// Every ID of the largest dictionary with 255 variables of 255-byte names would be
	// 65.5 GB (3 + dictMaxTranslations*(1+255*(2+255))): capped, as the compiler caps it,
	// at the most that a file may decompress to.
	maxVariableFileBytes = maxDecompressedBytes
)

// Bytes of the largest variable of a variable dictionary file: its name's length and type,
// and a name of 255 bytes.
const maxVariableRecordBytes = 2 + 255

// variableFileBytesFor is the largest variable dictionary file for a dictionary of ids IDs,
// every ID with 255 variables of the longest names, within maxVariableFileBytes: a gzip
// one is never decompressed beyond it, as the compiler's reader does not.
func variableFileBytesFor(ids int) uint64 {
	if most := 3 + uint64(ids)*(1+255*maxVariableRecordBytes); most < maxVariableFileBytes {
		return most
	}
	return maxVariableFileBytes
}

// Decompressed data is never allowed to exceed this, the compiler's limit too: above the
// largest compiled file the soft caps allow (about 3.6 GB) only by margin.
const maxDecompressedBytes = 4_294_967_295

const (
	dictHeaderSize  = 20
	transHeaderSize = 40
	hashSize        = 20
)

// Variable types, in the order of their values in the compiled texts.
const (
	typeAnything byte = iota
	typeString
	typeInteger
	typeBinary
	typeOctal
	typeHexLower
	typeHexUpper
	typeScientific
	typeFloating
	typeBool
	typeDateTime
	typeCurrency
	typeIntegerWithSymbols
	typeFloatWithSymbols
	typeStaticTranslation
	typeVariableTranslation
)

// namespaceInfo is one namespace of the dictionary: its name and its IDs first … first+count-1.
type namespaceInfo struct {
	name  string
	first TransIndex
	count uint32
}

// dictionary is the compiled dictionary with the number of variables of every ID.
type dictionary struct {
	namespaces []namespaceInfo
	ids        []string // translation ID names by TransIndex
	// vars is the number of variables that each ID declares, by TransIndex: all that
	// rendering needs of the variable dictionary, so that its names cost nothing.
	vars []uint8
	hash [hashSize]byte
}

// byteReader reads a file held in memory the way the compiler's readers read a stream:
// whole blocks, with the position where each read began for the "@%d " prefixes.
type byteReader struct {
	data      []byte
	position  uint64
	lastStart uint64
}

var errEndedEarly = errors.New("File ended early")

// readHeader reads a file's fixed header of size bytes, which must begin with magic; its
// errors carry the position 0, as the tool's readers give them.
func (r *byteReader) readHeader(size uint64, magic string) ([]byte, error) {
	head, err := r.readExact(size)
	if err != nil {
		return nil, at(0, err.Error())
	}
	if string(head[:len(magic)]) != magic {
		return nil, at(0, "Invalid file header")
	}
	return head, nil
}

func (r *byteReader) readExact(n uint64) ([]byte, error) {
	r.lastStart = r.position
	r.position += n
	if uint64(len(r.data))-r.lastStart < n {
		return nil, errEndedEarly
	}
	b := r.data[r.lastStart:r.position:r.position]
	return b, nil
}

// positioned is a reader error: "@<position> <text>".
type positioned struct {
	at   uint64
	text string
}

func (e *positioned) Error() string { return "@" + strconv.FormatUint(e.at, 10) + " " + e.text }

func at(position uint64, text string) error { return &positioned{position, text} }

// softCap is "%s cannot be larger than %d" with the cap in English digit grouping.
func softCap(label string, limit uint64) string {
	digits := strconv.FormatUint(limit, 10)
	var grouped []byte
	for i := 0; i < len(digits); i++ {
		if i > 0 && (len(digits)-i)%3 == 0 {
			grouped = append(grouped, ',')
		}
		grouped = append(grouped, digits[i])
	}
	return label + " cannot be larger than " + string(grouped)
}

func quote(s string) string { return "\u201c" + s + "\u201d" }

func u32s(v uint64) string { return strconv.FormatUint(v, 10) }

// readRecords is the record-array step of the readers: count records of size bytes
// followed by extra bytes; the lengths that length(record) gives must add up to
// dataLength. It returns the block, the start of every record and the error with its
// offset inside the block.
func readRecords(r *byteReader, count uint32, size uint64, name string, dataLength uint32, extra uint32,
	length func(rec []byte) uint32, visit func(i uint32, rec []byte, start uint32)) ([]byte, uint64, error) {
	n := uint64(count)*size + uint64(extra)
	var block []byte
	if n > 0 {
		b, err := r.readExact(n)
		if err != nil {
			return nil, 0, errors.New("Read error [" + name + "] " + err.Error())
		}
		block = b
	}
	var total uint64
	for i := uint32(0); i < count; i++ {
		rec := block[uint64(i)*size : uint64(i+1)*size]
		start := total
		total += uint64(length(rec))
		if total > uint64(dataLength) {
			return nil, uint64(i) * size, errors.New("Length of accumulated [" + name + "] data read (" + u32s(total) +
				") at index (" + u32s(uint64(i)) + ") has exceeded given data length (" + u32s(uint64(dataLength)) + ")")
		}
		visit(i, rec, uint32(start))
	}
	if total != uint64(dataLength) {
		return nil, uint64(count) * size, errors.New("Length of accumulated [" + name + "] data read (" + u32s(total) +
			") did not reach the end (" + u32s(uint64(dataLength)) + ")")
	}
	return block, 0, nil
}

// dictionaryHeader gives the sizes in a dictionary file's header, or the error that
// refuses the header.
func dictionaryHeader(head []byte) (nT, nN, idsSize, nsSize uint32, err error) {
	if string(head[:3]) != "DTR" {
		return 0, 0, 0, 0, at(0, "Invalid file header")
	}
	le := binary.LittleEndian
	nT, nN = le.Uint32(head[4:]), le.Uint32(head[8:])
	idsSize, nsSize = le.Uint32(head[12:]), le.Uint32(head[16:])
	switch {
	case nT > dictMaxTranslations:
		err = at(0, softCap("Num Translations", dictMaxTranslations))
	case nN > dictMaxNamespaces:
		err = at(0, softCap("Num Namespaces", dictMaxNamespaces))
	case idsSize > dictMaxIdsSize:
		err = at(0, softCap("IDs Size", dictMaxIdsSize))
	case nsSize > dictMaxNamespaceSize:
		err = at(0, softCap("Namespaces Size", dictMaxNamespaceSize))
	}
	return nT, nN, idsSize, nsSize, err
}

// dictionaryFileSize is the size of the dictionary file that data begins with its header,
// twice (as a sizedFile needs it), or 0 when the header is refused: the bytes that
// parseDictionary reads.
func dictionaryFileSize(data []byte) (uint64, uint64) {
	nT, nN, idsSize, nsSize, err := dictionaryHeader(data[:dictHeaderSize])
	if err != nil {
		return 0, 0
	}
	size := dictHeaderSize + 2*uint64(nT) + 4*uint64(nN) + uint64(idsSize) + uint64(nsSize)
	return size, size
}

// parseDictionary reads a dictionary file ("DTR"); its SHA-1 over the bytes it consists of
// is the dictionary hash. Bytes after its end are ignored.
func parseDictionary(data []byte) (*dictionary, error) {
	r := &byteReader{data: data}
	head, err := r.readHeader(dictHeaderSize, "DTR")
	if err != nil {
		return nil, err
	}
	le := binary.LittleEndian
	nT, nN, idsSize, nsSize, err := dictionaryHeader(head)
	if err != nil {
		return nil, err
	}

	d := &dictionary{}
	var idText string
	var idStarts []uint32
	block, off, err := readRecords(r, nT, 2, "translation IDs", idsSize, idsSize,
		func(rec []byte) uint32 { return uint32(le.Uint16(rec)) },
		func(i uint32, rec []byte, start uint32) {
			if i == 0 {
				idStarts = make([]uint32, 0, nT+1)
			}
			idStarts = append(idStarts, start)
		})
	if err != nil {
		return nil, at(r.lastStart+off, err.Error())
	}
	if nT > 0 {
		idText = string(block[2*uint64(nT):])
		d.ids = make([]string, nT)
		idStarts = append(idStarts, idsSize)
		for i := range d.ids {
			d.ids[i] = idText[idStarts[i]:idStarts[i+1]]
		}
	}

	var nameErr error
	var nameTotal uint64
	seenNamespaces := make(map[string]struct{}, nN)
	seenIDs := make(map[string]struct{})
	block, off, err = readRecords(r, nN, 4, "translation ID offsets", nT, nsSize,
		func(rec []byte) uint32 { return uint32(rec[0]) | uint32(rec[1])<<8 | uint32(rec[2])<<16 },
		func(i uint32, rec []byte, start uint32) {
			if nameErr != nil {
				return
			}
			recordPos := r.lastStart + 4*uint64(i)
			count := uint32(rec[0]) | uint32(rec[1])<<8 | uint32(rec[2])<<16
			nameSize := uint64(rec[3])
			if nameTotal+nameSize > uint64(nsSize) {
				nameErr = at(recordPos+3, "Length of accumulated [namespace names] data read ("+u32s(nameTotal+nameSize)+
					") at index ("+u32s(uint64(i))+") has exceeded given data length ("+u32s(uint64(nsSize))+")")
				return
			}
			_ = block
			name := string(r.data[r.lastStart+4*uint64(nN)+nameTotal : r.lastStart+4*uint64(nN)+nameTotal+nameSize])
			nameTotal += nameSize
			if _, dup := seenNamespaces[name]; dup {
				nameErr = at(recordPos, "Duplicate namespace name "+quote(name))
				return
			}
			seenNamespaces[name] = struct{}{}
			for k := range seenIDs {
				delete(seenIDs, k)
			}
			for k := uint32(0); k < count; k++ {
				index := start + k
				if _, dup := seenIDs[d.ids[index]]; dup {
					nameErr = at(dictHeaderSize+2*uint64(index), "Duplicate translation ID "+quote(d.ids[index])+" in namespace "+quote(name))
					return
				}
				seenIDs[d.ids[index]] = struct{}{}
			}
			d.namespaces = append(d.namespaces, namespaceInfo{name: name, first: TransIndex(start), count: count})
		})
	if err != nil {
		return nil, at(r.lastStart+off, err.Error())
	}
	if nameErr != nil {
		return nil, nameErr
	}
	expected := 20 + 2*uint64(nT) + 4*uint64(nN) + uint64(idsSize) + uint64(nsSize)
	if r.position != expected {
		return nil, at(r.position, "End of file not reached ("+u32s(r.position)+"!="+u32s(expected)+")")
	}
	d.hash = sha1.Sum(data[:expected])
	return d, nil
}

// parseVariables reads a variable dictionary file ("VTR") held in memory into d.
func parseVariables(data []byte, d *dictionary) error {
	v := newVariablesFile(len(d.ids))
	v.add(data)
	if err := v.result(); err != nil {
		return err
	}
	d.vars = v.counts
	return nil
}

// variablesFile reads a variable dictionary file ("VTR") as its bytes arrive: for every ID
// in TransIndex order its number of variables, and for each variable its name's length, its
// type and its name. It keeps the counts alone, so a file of any size costs one byte per ID,
// and it wants no bytes after the last ID's. Its errors carry no position, as the
// compiler's.
type variablesFile struct {
	counts  []uint8
	magic   []byte // the file's first bytes, until there are three
	id      int    // the ID whose count or variables come next
	left    int    // variables of that ID still to come
	inHead  bool   // between a variable's name length and its type
	nameLen int
	skip    int // bytes of the current variable's name still to come
	err     error
	done    bool
}

func newVariablesFile(ids int) *variablesFile {
	return &variablesFile{counts: make([]uint8, ids), magic: make([]byte, 0, 3)}
}

func (v *variablesFile) add(p []byte) bool {
	for len(p) > 0 && !v.done {
		switch {
		case len(v.magic) < 3:
			n := 3 - len(v.magic)
			if n > len(p) {
				n = len(p)
			}
			v.magic, p = append(v.magic, p[:n]...), p[n:]
			if len(v.magic) == 3 {
				if string(v.magic) != "VTR" {
					v.err = errors.New("Header invalid")
				}
				v.done = v.err != nil || len(v.counts) == 0
			}
		case v.skip > 0:
			n := v.skip
			if n > len(p) {
				n = len(p)
			}
			v.skip, p = v.skip-n, p[n:]
			if v.skip == 0 {
				v.endVariable()
			}
		case v.left == 0: // the next ID's count
			v.counts[v.id], v.left, p = p[0], int(p[0]), p[1:]
			if v.left == 0 {
				v.endID()
			}
		case v.inHead: // the type, which rendering takes from the translation's own records
			v.inHead, v.skip, p = false, v.nameLen, p[1:]
			if v.skip == 0 {
				v.endVariable()
			}
		case len(p) >= 2+int(p[0]): // whole variables
			left, i := v.left, 0
			for left > 0 && i+1 < len(p) && len(p)-i >= 2+int(p[i]) {
				i += 2 + int(p[i])
				left--
			}
			p, v.left = p[i:], left
			if left == 0 {
				v.endID()
			}
		default:
			v.inHead, v.nameLen, p = true, int(p[0]), p[1:]
		}
	}
	return !v.done
}

func (v *variablesFile) endVariable() {
	if v.left--; v.left == 0 {
		v.endID()
	}
}

func (v *variablesFile) endID() {
	v.id++
	v.done = v.id == len(v.counts)
}

// result is the file's error once all its bytes have been added.
func (v *variablesFile) result() error {
	switch {
	case v.err != nil:
		return v.err
	case len(v.magic) < 3:
		return errors.New("Could not read header")
	case !v.done:
		return errEndedEarly
	}
	return nil
}

// rule is one plural variant: where its text starts in the strings data and its stored
// condition.
type rule struct {
	start uint32
	op    byte
	i0    byte
}

// translationFile is the content of one compiled translation file.
type translationFile struct {
	name, identifier, fallbackName, missingPluralRule string
	tag                                               language.Tag
	data                                              []byte
	rules                                             []rule   // plus the end marker
	translations                                      []uint32 // first rule of each translation, plus the end marker
	// missingIsRule: missingPluralRule is a plural-rule key, stored as missingOp, missingI0.
	missingIsRule        bool
	missingOp, missingI0 byte
}

// errDictionaryMismatch marks a translation file compiled against another dictionary.
var errDictionaryMismatch = errors.New("Dictionary does not match")

// parseTranslation reads a translation file ("GTR") against dictionary d. The strings data
// of the result aliases data. A file made for another dictionary fails with
// errDictionaryMismatch but still gives its settings when they can be read.
func parseTranslation(data []byte, d *dictionary) (*translationFile, error) {
	return readTranslation(data, d, true)
}

// readTranslation is parseTranslation; without decode, the records are checked but not
// kept, and the result holds the settings alone.
func readTranslation(data []byte, d *dictionary, decode bool) (*translationFile, error) {
	r := &byteReader{data: data}
	head, err := r.readHeader(transHeaderSize, "GTR")
	if err != nil {
		return nil, err
	}
	le := binary.LittleEndian
	width, nR, nT, settingsSize, dataSize, err := translationHeader(head)
	if err != nil {
		return nil, err
	}
	if d == nil || !bytes.Equal(d.hash[:], head[20:40]) {
		// The settings are still read, so that a partial load can follow the fallback
		// that a language left out for this names; the error stays the mismatch.
		f, _ := readSettings(r, settingsSize)
		return f, &positioned{20, errDictionaryMismatch.Error()}
	}
	if uint64(len(d.ids)) != uint64(nT) {
		return nil, at(0, "Number of translations ("+u32s(uint64(nT))+") does not match number in dictionary ("+u32s(uint64(len(d.ids)))+")")
	}
	f, err := readSettings(r, settingsSize)
	if err != nil {
		return nil, err
	}

	size := uint64(width)
	var rules []rule
	_, off, err := readRecords(r, nR, size, "rules", dataSize, 0,
		func(rec []byte) uint32 {
			if width == 4 {
				return uint32(le.Uint16(rec))
			}
			return le.Uint32(rec)
		},
		func(i uint32, rec []byte, start uint32) {
			if !decode {
				return
			}
			if i == 0 {
				rules = make([]rule, nR+1)
			}
			rules[i] = rule{start: start, op: rec[size/2], i0: rec[size/2+1]}
		})
	if err != nil {
		return nil, at(r.lastStart+off, err.Error())
	}
	if decode {
		if rules == nil {
			rules = make([]rule, 1)
		}
		rules[nR] = rule{start: dataSize}
		f.rules = rules
	}

	var translations []uint32
	_, off, err = readRecords(r, nT, 1, "rule slices", nR, 0,
		func(rec []byte) uint32 { return uint32(rec[0]) },
		func(t uint32, rec []byte, start uint32) {
			if !decode {
				return
			}
			if t == 0 {
				translations = make([]uint32, nT+1)
			}
			translations[t] = start
		})
	if err != nil {
		return nil, at(r.lastStart+off, err.Error())
	}
	if decode {
		if translations == nil {
			translations = make([]uint32, 1)
		}
		translations[nT] = nR
		f.translations = translations
	}

	strings, err := r.readExact(uint64(dataSize))
	if err != nil {
		return nil, at(r.lastStart, err.Error())
	}
	f.data = strings
	expected := 40 + uint64(width)*uint64(nR) + uint64(nT) + uint64(settingsSize) + uint64(dataSize)
	if r.position != expected {
		return nil, at(r.position, "End of file not reached ("+u32s(r.position)+"!="+u32s(expected)+")")
	}
	return f, nil
}

// translationHeader gives the record width and the sizes in a translation file's header,
// or the error that refuses the header before the dictionary is asked.
func translationHeader(head []byte) (width byte, nR, nT, settingsSize, dataSize uint32, err error) {
	if string(head[:3]) != "GTR" {
		return 0, 0, 0, 0, 0, at(0, "Invalid file header")
	}
	le := binary.LittleEndian
	width = head[3]
	nR, nT = le.Uint32(head[4:]), le.Uint32(head[8:])
	settingsSize, dataSize = le.Uint32(head[12:]), le.Uint32(head[16:])
	switch {
	case width != 4 && width != 8:
		err = at(3, "Invalid translation string size ("+u32s(uint64(width))+" != (4 || 8))")
	case nR > langMaxRules:
		err = at(0, softCap("Num Translation Rules", langMaxRules))
	case nT > langMaxTranslations:
		err = at(0, softCap("Num Translations", langMaxTranslations))
	case settingsSize > langMaxSettingsSize:
		err = at(0, softCap("Settings Size", langMaxSettingsSize))
	case uint64(dataSize) > langMaxDataSize:
		err = at(0, softCap("Data size", langMaxDataSize))
	}
	return width, nR, nT, settingsSize, dataSize, err
}

// translationFileSize is the number of bytes of the translation file that data begins,
// with its header at least, that parseTranslation reads against d (the whole file, its
// settings alone when it was made for another dictionary, and 0 when the header is
// refused), and the size its header claims. The strings data is asked for only once the
// records before it, which describe it, have been read and found sound: a file claiming
// gigabytes of strings over records that do not add up to them is refused before its
// strings are read.
func translationFileSize(data []byte, d *dictionary) (uint64, uint64) {
	head := data[:transHeaderSize]
	width, nR, nT, settingsSize, dataSize, err := translationHeader(head)
	switch {
	case err != nil:
		return 0, 0
	case d == nil || !bytes.Equal(d.hash[:], head[20:40]):
		return transHeaderSize + uint64(settingsSize), transHeaderSize + uint64(settingsSize)
	case uint64(len(d.ids)) != uint64(nT):
		return 0, 0
	}
	records := transHeaderSize + uint64(settingsSize) + uint64(width)*uint64(nR) + uint64(nT)
	size := records + uint64(dataSize)
	if uint64(len(data)) < records {
		return records, size
	}
	if uint64(len(data)) == records && dataSize > 0 {
		_, err := readTranslation(data, d, false)
		if p, ok := err.(*positioned); !ok || p.at != records || p.text != errEndedEarly.Error() {
			return 0, 0
		}
	}
	return size, size
}

// readSettings reads the settings block of a translation file, which follows its header:
// the name, identifier, fallback and MissingPluralRule, each a length and its bytes.
func readSettings(r *byteReader, settingsSize uint32) (*translationFile, error) {
	le := binary.LittleEndian
	settings, err := r.readExact(uint64(settingsSize))
	if err != nil {
		return nil, at(r.lastStart, err.Error())
	}
	base := r.lastStart
	var fields [4]string
	var tag language.Tag
	off := uint64(0)
	for k := 0; k < 4; k++ {
		if uint64(len(settings))-off < 2 {
			return nil, at(base+off, "invalid settings length")
		}
		length := uint64(le.Uint16(settings[off:]))
		if uint64(len(settings))-off-2 < length {
			return nil, at(base+off+2, "invalid string length")
		}
		fields[k] = string(settings[off+2 : off+2+length])
		if k == 1 {
			t, err := parseTag(fields[k])
			if err != nil {
				return nil, at(base+off+2, "Invalid language tag: "+fields[k])
			}
			tag = t
		}
		off += 2 + length
	}
	if off != uint64(len(settings)) {
		return nil, at(base+off, "Settings length not completely consumed ("+u32s(off)+"!="+u32s(uint64(len(settings)))+")")
	}
	f := &translationFile{name: fields[0], identifier: fields[1], fallbackName: fields[2], missingPluralRule: fields[3], tag: tag}
	f.missingOp, f.missingI0, f.missingIsRule = parsePluralKey(f.missingPluralRule)
	return f, nil
}

// parseTag parses a language identifier as a BCP 47 tag. A well-formed tag with a subtag
// that this copy of the language tables does not know is kept as far as it is known: the
// compiler checked it against its own registry when it wrote the file.
func parseTag(identifier string) (language.Tag, error) {
	t, err := language.Parse(identifier)
	if err == nil {
		return t, nil
	}
	var unknown language.ValueError
	if errors.As(err, &unknown) {
		return t, nil
	}
	return language.Und, err
}

// parsePluralKey reads a plural-rule key as the compiler does ("^", "=n", "<n", "<=n",
// ">n", ">=n", "~a-b"; only spaces may separate the parts) and returns its stored form.
func parsePluralKey(key string) (op, i0 byte, ok bool) {
	i := 0
	skip := func() {
		for i < len(key) && key[i] == ' ' {
			i++
		}
	}
	number := func() (int, bool) {
		start, n := i, 0
		for i < len(key) && i-start < 3 && key[i] >= '0' && key[i] <= '9' {
			n = n*10 + int(key[i]-'0')
			i++
		}
		return n, i > start
	}
	if key == "" {
		return 0, 0, false
	}
	switch key[0] {
	case '^':
		i = 1
		skip()
		return opAlways, 0, i == len(key)
	case '=':
		op = opEqual
	case '<':
		op = opLess
	case '>':
		op = opGreater
	case '~':
		op = 6
	default:
		return 0, 0, false
	}
	i = 1
	skip()
	if (op == opLess || op == opGreater) && i < len(key) && key[i] == '=' {
		op++
		i++
		skip()
	}
	a, found := number()
	if !found || a > 255 {
		return 0, 0, false
	}
	skip()
	if op != 6 {
		return op, byte(a), i == len(key)
	}
	if i == len(key) || key[i] != '-' {
		return 0, 0, false
	}
	i++
	skip()
	b, found := number()
	if !found || b < a || b-a > 63 {
		return 0, 0, false
	}
	skip()
	d := b - a
	op = byte(6 + d/32 + 8*(d%32))
	return op, byte(a), i == len(key)
}
