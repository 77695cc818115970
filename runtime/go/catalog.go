package translate

import (
	"errors"
	"io/fs"
	"runtime"
	"sort"
	"strconv"
	"strings"
	"sync"
	"sync/atomic"

	"golang.org/x/text/language"
	"golang.org/x/text/message"
	"golang.org/x/text/message/catalog"
)

// TransIndex is the number of one translation ID, the same in every language of a
// catalog. The generated TranslationIDs.go files declare one constant of this type per ID.
type TransIndex uint32

// Catalog holds every language of one compiled directory, each linked to its fallback.
// It is immutable once loaded and safe for concurrent use by any number of goroutines.
type Catalog struct {
	dict        *dictionary
	languages   map[string]*Language
	identifiers []string // in byte order
	def         *Language
	matcher     language.Matcher
	matched     []*Language  // the languages of the matcher's tags, in its order
	leftOut     []*LoadError // of a partial load, in identifier order
}

// Language is one loaded language of a Catalog. It is immutable and safe for concurrent
// use.
type Language struct {
	catalog *Catalog
	file    *translationFile
	// fallback is the language asked for a translation that this one lacks; the default
	// language is its own fallback.
	fallback *Language
	printer  *message.Printer
	// cardinal and ordinal are CLDR's plural rules for the language's tag; hasCardinal and
	// hasOrdinal are false where CLDR has none (only "other" holds then).
	cardinal, ordinal       pluralRules
	hasCardinal, hasOrdinal bool
	// names are CLDR's month and day names for the tag; nil where it has none (English).
	names *dateNames
	// decimal holds the signs of a decimal count, read from printer when first needed.
	decimalOnce sync.Once
	decimal     decimalSymbols
}

// ErrorKind tells what went wrong in Load or LoadFS.
type ErrorKind int

const (
	// MissingFile: the dictionary, the variable dictionary or the default language's
	// translation file is not in the directory, or both a plain and a gzip dictionary are.
	MissingFile ErrorKind = iota + 1
	// ReadFailed: a file could not be opened or read.
	ReadFailed
	// CorruptFile: a file is truncated, malformed or breaks a size limit.
	CorruptFile
	// DictionaryMismatch: a translation file was compiled against another dictionary.
	DictionaryMismatch
	// FallbackFailed: a language's FallbackLanguage names no loaded language, or the
	// fallbacks form a loop.
	FallbackFailed
)

var errorKindNames = [...]string{MissingFile: "MissingFile", ReadFailed: "ReadFailed", CorruptFile: "CorruptFile",
	DictionaryMismatch: "DictionaryMismatch", FallbackFailed: "FallbackFailed"}

// String is the kind's name, as its constant is named.
func (k ErrorKind) String() string {
	if k > 0 && int(k) < len(errorKindNames) {
		return errorKindNames[k]
	}
	return "ErrorKind(" + strconv.Itoa(int(k)) + ")"
}

// LoadError is the error of Load, LoadFS and their With forms, and what Catalog.LeftOut
// reports for each language left out. Message names the file and the problem in
// the same words (and "@position" prefixes) as the compiler's own readers, for example
// “Could not load compiled translation file “fr.gtr”: @20 Dictionary does not match”.
type LoadError struct {
	Kind    ErrorKind
	File    string // the file's path as Load or LoadFS was given it; empty when none applies
	Message string
	Err     error // the underlying error of a ReadFailed, if any
}

func (e *LoadError) Error() string { return e.Message }

// Unwrap gives the underlying error (of the file system, for ReadFailed).
func (e *LoadError) Unwrap() error { return e.Err }

// Compiled file names.
const (
	plainExtension = ".gtr"
	gzipExtension  = ".gtr.gz"
	dictionaryBase = "dictionary"
	variablesBase  = "variables"
)

// Load reads the compiled files in dir: the dictionary, the variable dictionary and every
// translation file, plain (.gtr) or gzip (.gtr.gz) as the compiler wrote them. See the
// package documentation for the rules.
func Load(dir, defaultLanguage string) (*Catalog, error) {
	return LoadWith(dir, defaultLanguage, Options{})
}

// LoadFS is Load on a file system, for example an embed.FS holding the compiled files:
//
//	//go:embed compiled
//	var compiled embed.FS
//	catalog, err := translate.LoadFS(compiled, "compiled", "en")
func LoadFS(fsys fs.FS, dir, defaultLanguage string) (*Catalog, error) {
	return LoadFSWith(fsys, dir, defaultLanguage, Options{})
}

// compiledFile is one file to read: its name in the directory and the path shown in errors.
type compiledFile struct {
	name, shown string
	gzip        bool
}

func load(fsys fs.FS, dir, defaultLanguage string, show func(string) string, opts Options) (*Catalog, error) {
	entries, err := fs.ReadDir(fsys, dir)
	if err != nil {
		return nil, &LoadError{Kind: ReadFailed, File: show(""), Message: "Could not read the directory " + quote(show("")) + ": " + err.Error(), Err: err}
	}
	present := map[string]bool{}
	for _, e := range entries {
		// Symbolic links are followed when the file is read (a mounted configuration
		// volume, for one, links its files into a hidden directory).
		if e.Type().IsRegular() || e.Type()&fs.ModeSymlink != 0 {
			present[e.Name()] = true
		}
	}
	plain, gz := present[dictionaryBase+plainExtension], present[dictionaryBase+gzipExtension]
	if plain && gz {
		return nil, &LoadError{Kind: MissingFile, File: show(""), Message: "Both " + quote(dictionaryBase+plainExtension) +
			" and " + quote(dictionaryBase+gzipExtension) + " are in " + quote(show("")) + ": remove the stale one"}
	}
	if !plain && !gz {
		return nil, &LoadError{Kind: MissingFile, File: show(""), Message: "No compiled dictionary file " +
			quote(dictionaryBase+plainExtension) + " or " + quote(dictionaryBase+gzipExtension) + " in " + quote(show(""))}
	}
	ext := plainExtension
	if gz {
		ext = gzipExtension
	}
	file := func(base string) compiledFile { return compiledFile{base + ext, show(base + ext), gz} }

	dictFile := file(dictionaryBase)
	dictData := newSizedFile(dictHeaderSize, dictionaryFileSize)
	if lerr := readCompiled(fsys, dir, dictFile, "compiled dictionary file", maxDictionaryFileBytes, dictData); lerr != nil {
		return nil, lerr
	}
	dict, err := parseDictionary(dictData.data)
	if err != nil {
		return nil, loadError(CorruptFile, dictFile, "compiled dictionary file", err)
	}
	varFile := file(variablesBase)
	if !present[varFile.name] {
		return nil, &LoadError{Kind: MissingFile, File: varFile.shown, Message: "No compiled variable dictionary file " + quote(varFile.name) + " in " + quote(show(""))}
	}
	vars := newVariablesFile(len(dict.ids))
	// A plain file's bytes after the last ID's are not read, whatever their number.
	varLimit := uint64(maxVariableFileBytes)
	if gz {
		varLimit = variableFileBytesFor(len(dict.ids))
	}
	if lerr := readCompiled(fsys, dir, varFile, "compiled variable dictionary file", varLimit, vars); lerr != nil {
		return nil, lerr
	}
	if err := vars.result(); err != nil {
		return nil, loadError(CorruptFile, varFile, "compiled variable dictionary file", err)
	}
	dict.vars = vars.counts

	var identifiers []string
	for name := range present {
		if !strings.HasSuffix(name, ext) || (!gz && strings.HasSuffix(name, gzipExtension)) {
			continue
		}
		id := strings.TrimSuffix(name, ext)
		if id == dictionaryBase || id == variablesBase || !isLanguageIdentifier(id) {
			continue
		}
		identifiers = append(identifiers, id)
	}
	sort.Strings(identifiers)
	if !present[defaultLanguage+ext] || !isLanguageIdentifier(defaultLanguage) {
		return nil, &LoadError{Kind: MissingFile, File: show(defaultLanguage + ext), Message: "No compiled translation file " +
			quote(defaultLanguage+ext) + " of the default language " + quote(defaultLanguage) + " in " + quote(show(""))}
	}

	// The languages are read in parallel; the first error in identifier order is reported,
	// or in a partial load the default language's. They are handed out in that order, so a
	// strict load hands out no more once one has failed: those left sort after it.
	c := &Catalog{dict: dict, languages: make(map[string]*Language, len(identifiers)), identifiers: identifiers}
	langs := make([]*Language, len(identifiers))
	errs := make([]*LoadError, len(identifiers))
	var wg sync.WaitGroup
	var failed int32
	work := make(chan int)
	workers := runtime.GOMAXPROCS(0)
	if workers > len(identifiers) {
		workers = len(identifiers)
	}
	for w := 0; w < workers; w++ {
		wg.Add(1)
		go func() {
			defer wg.Done()
			for i := range work {
				if langs[i], errs[i] = loadLanguage(fsys, dir, file(identifiers[i]), identifiers[i], c); errs[i] != nil {
					atomic.StoreInt32(&failed, 1)
				}
			}
		}()
	}
	for i := range identifiers {
		if !opts.Partial && atomic.LoadInt32(&failed) != 0 {
			break
		}
		work <- i
	}
	close(work)
	wg.Wait()
	if opts.Partial {
		if err := c.linkPartial(langs, errs, defaultLanguage, file); err != nil {
			return nil, err
		}
	} else {
		for i, err := range errs {
			if err != nil {
				return nil, err
			}
			c.languages[identifiers[i]] = langs[i]
		}
		c.def = c.languages[defaultLanguage]
		if err := c.linkFallbacks(file); err != nil {
			return nil, err
		}
	}

	tags := []language.Tag{c.def.file.tag}
	c.matched = []*Language{c.def}
	for _, id := range c.identifiers {
		if l := c.languages[id]; l != c.def {
			tags = append(tags, l.file.tag)
			c.matched = append(c.matched, l)
		}
	}
	c.matcher = language.NewMatcher(tags)
	return c, nil
}

// emptyCatalog keeps the printers' format strings from being looked up as messages.
var emptyCatalog = catalog.NewBuilder()

// loadLanguage reads one translation file. When it fails, the language it returns, if any,
// holds only the file's settings (made for another dictionary, or with another
// identifier): what a partial load follows the file's fallback by.
func loadLanguage(fsys fs.FS, dir string, f compiledFile, identifier string, c *Catalog) (*Language, *LoadError) {
	const kind = "compiled translation file"
	data := newSizedFile(transHeaderSize, func(data []byte) (uint64, uint64) { return translationFileSize(data, c.dict) })
	if lerr := readCompiled(fsys, dir, f, kind, maxTranslationFileBytes, data); lerr != nil {
		return nil, lerr
	}
	tf, err := parseTranslation(data.data, c.dict)
	if err != nil {
		k := CorruptFile
		var p *positioned
		if errors.As(err, &p) && p.text == errDictionaryMismatch.Error() {
			k = DictionaryMismatch
		}
		var settings *Language
		if tf != nil {
			settings = &Language{file: tf}
		}
		return settings, loadError(k, f, kind, err)
	}
	if tf.identifier != identifier {
		return &Language{file: tf}, &LoadError{Kind: CorruptFile, File: f.shown, Message: "Compiled translation file " + quote(f.shown) +
			" language identifier " + quote(tf.identifier) + " does not match"}
	}
	return newLanguage(c, tf), nil
}

func newLanguage(c *Catalog, tf *translationFile) *Language {
	l := &Language{catalog: c, file: tf, printer: message.NewPrinter(tf.tag, message.Catalog(emptyCatalog))}
	tag := tf.tag.String()
	l.cardinal, l.hasCardinal = pluralRulesFor(tag, false)
	l.ordinal, l.hasOrdinal = pluralRulesFor(tag, true)
	l.names = dateNamesFor(tag)
	return l
}

// linkFallbacks links every language to the one its FallbackLanguage names (the default
// language when it names none), refusing names of no loaded language and loops.
func (c *Catalog) linkFallbacks(file func(string) compiledFile) *LoadError {
	c.def.fallback = c.def
	for _, id := range c.identifiers {
		l := c.languages[id]
		if l == c.def {
			continue
		}
		name := l.file.fallbackName
		if name == "" {
			l.fallback = c.def
			continue
		}
		target, ok := c.languages[name]
		if !ok {
			return fallbackMissing(file(id), name)
		}
		l.fallback = target
	}
	// Every chain must reach the default language.
	for _, id := range c.identifiers {
		l := c.languages[id]
		for steps := 0; l != c.def; steps++ {
			if steps > len(c.identifiers) {
				return fallbackLoop(file(id), id, c.languages[id].file.fallbackName)
			}
			l = l.fallback
		}
	}
	return nil
}

// fallbackMissing is the error of a language whose FallbackLanguage, name, is no language
// of the directory.
func fallbackMissing(f compiledFile, name string) *LoadError {
	return &LoadError{Kind: FallbackFailed, File: f.shown, Message: "Compiled translation file " + quote(f.shown) +
		": Fallback " + quote(name) + " does not exist"}
}

// fallbackLoop is the error of a language whose chain of fallbacks, starting at name, does
// not reach the default language.
func fallbackLoop(f compiledFile, id, name string) *LoadError {
	return &LoadError{Kind: FallbackFailed, File: f.shown, Message: "Compiled translation file " + quote(f.shown) +
		": Language " + quote(id) + " fallback " + quote(name) + " could not be set"}
}

func loadError(kind ErrorKind, f compiledFile, what string, err error) *LoadError {
	return &LoadError{Kind: kind, File: f.shown, Message: "Could not load " + what + " " + quote(f.shown) + ": " + err.Error()}
}

// isLanguageIdentifier: two or three ASCII letters, optionally "-" and two or three
// letters or digits, as the compiler names its translation files.
func isLanguageIdentifier(s string) bool {
	letters := func(s string, digits bool) bool {
		if len(s) < 2 || len(s) > 3 {
			return false
		}
		for i := 0; i < len(s); i++ {
			ch := s[i] | 0x20
			if !(ch >= 'a' && ch <= 'z') && !(digits && s[i] >= '0' && s[i] <= '9') {
				return false
			}
		}
		return true
	}
	main, region, dash := strings.Cut(s, "-")
	return letters(main, false) && (!dash || letters(region, true))
}

// Language returns the language whose identifier is exactly identifier (as its file is
// named, for example "en-US").
func (c *Catalog) Language(identifier string) (*Language, bool) {
	l, ok := c.languages[identifier]
	return l, ok
}

// Default returns the default language.
func (c *Catalog) Default() *Language { return c.def }

// Languages lists the identifiers of all languages in byte order (those loaded, after a
// partial load).
func (c *Catalog) Languages() []string { return append([]string(nil), c.identifiers...) }

// Match returns the language that best matches the preferred BCP 47 tags, most preferred
// first (for example the tags of an Accept-Language header in order), using the language
// matcher of golang.org/x/text/language. An element that is not a single tag is read as a
// whole Accept-Language value ("fr-CH, fr;q=0.9"), its tags in the order of their
// weights. A tag that cannot be parsed is skipped, and so is a value with an entry that
// cannot be parsed. Of the elements together, the first 4096 bytes and 64 tags are read:
// the entry that does not end within them, and everything after, is left out. With no
// match, or no usable tag, it returns the default language.
func (c *Catalog) Match(preferred ...string) *Language {
	tags := preferredTags(preferred)
	if len(tags) == 0 {
		return c.def
	}
	_, index, confidence := c.matcher.Match(tags...)
	if confidence == language.No || index < 0 || index >= len(c.matched) {
		return c.def
	}
	return c.matched[index]
}

// Identifier is the language's identifier as its translation file is named.
func (l *Language) Identifier() string { return l.file.identifier }

// Name is the language's LanguageName setting (a display name).
func (l *Language) Name() string { return l.file.name }

// Tag is the language's identifier parsed as a BCP 47 tag.
func (l *Language) Tag() language.Tag { return l.file.tag }

// Fallback is the language asked for translations that this one lacks; the default
// language is its own fallback.
func (l *Language) Fallback() *Language { return l.fallback }
