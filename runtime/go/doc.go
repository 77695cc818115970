// Package translate loads the files that the zavrin compiler writes and renders their
// translations.
//
// # Loading
//
// Load (or LoadFS, for an embed.FS) reads one compiled directory: the dictionary
// (dictionary.gtr), the variable dictionary (variables.gtr) and every translation file
// (<identifier>.gtr), all plain or all gzip-compressed (.gtr.gz) as the compiler wrote them:
//
//	catalog, err := translate.Load("compiled", "en-US")
//	lang := catalog.Match(acceptLanguageTags...)
//	fmt.Println(lang.Plural(Main.NewMessages, n, userName))
//
// Each translation file must carry the dictionary's hash and its own identifier (the one
// its file is named by). Every language is linked to the language its FallbackLanguage
// setting names, or to the default language when it names none; every chain ends at the
// default language, which is its own fallback. A missing dictionary, variable dictionary
// or default language, a file that does not match the dictionary, a fallback that names no
// loaded language and a fallback loop are errors (*LoadError), as is a truncated, corrupt
// or over-large file; their texts and "@position" prefixes are those of the compiler's own
// readers. A directory holding both dictionary.gtr and dictionary.gtr.gz is refused as
// ambiguous.
//
// Memory and time follow the bytes really read and kept, never a size that a file or its
// file system claims. A gzip file is decompressed as its bytes are read, never held
// compressed, and its data is checked as it arrives: a file whose data turns corrupt is
// refused where it does, whatever follows. A file's header is checked as soon as its bytes
// are read, or decompressed, and decides how many bytes are read after it; bytes after a
// file's end are not read (in a gzip file, decompressed only to check the stream, never
// kept). The variable dictionary costs one byte per translation ID. What a file holds is
// kept, though: a translation file whose records add up to N bytes of texts, and which
// holds them, takes N bytes (a plain file's room is reserved once, within the size that its
// file system gives; a gzip file's grows as its data arrives, and growing takes at most
// about an eighth more for a while). Only regular files are read, a symbolic link being
// followed to its file: a FIFO, a device or a directory in a compiled file's place is
// refused ("Not a regular file") without waiting on it, a file larger than its kind can be
// is refused from its size before it is read, and a file that grows by more than 64 KiB
// while it is read is refused too.
//
// A strict load stops reading languages once one has failed; the error it reports is
// still that of the first failing language in identifier order.
//
// A loaded Catalog and its Languages are immutable and safe for concurrent use.
//
// # Partial loading
//
// A strict load fails when any language fails, so one translator's broken file stops a
// service from starting. LoadWith and LoadFSWith with Options{Partial: true} load what can
// be loaded instead:
//
//	catalog, err := translate.LoadWith("compiled", "en-US", translate.Options{Partial: true})
//	if err != nil {
//		log.Fatal(err) // the dictionary, the variable dictionary or the default language
//	}
//	for _, e := range catalog.LeftOut() {
//		log.Printf("language left out: %v", e)
//	}
//
// The dictionary, the variable dictionary and the default language must load, with the
// same errors as a strict load. Any other language whose file cannot be read, is damaged
// or over-large, was compiled against another dictionary or carries another identifier
// than its file name is left out, and so is a language whose FallbackLanguage names no
// language of the directory and every language on a loop of fallbacks. Catalog.LeftOut
// lists them in identifier order, each with the *LoadError that a strict load would have
// failed with for it; Languages, Language and Match know only the languages loaded.
//
// A language whose fallback is left out falls back along the rest of that chain: to the
// fallback that the left-out language's own file names, when the file could be read that
// far (a file of another dictionary or identifier, or one left out for its own fallback),
// and so on; where that is not known, names no file, or comes round in a loop, to the
// default language. With de-AT falling back to de and de.gtr damaged, de-AT falls back to
// the default language; with de.gtr made for an older dictionary and naming fr, to fr.
//
// # Hot reload
//
// While `zavrin -w` recompiles on every save, Watch keeps a catalog current without a
// restart:
//
//	reloader, err := translate.Watch("compiled", "en-US", translate.WatchOptions{
//		Load:    translate.Options{Partial: true},
//		OnError: func(err error) { log.Printf("translations not reloaded: %v", err) },
//	})
//	if err != nil {
//		log.Fatal(err)
//	}
//	defer reloader.Close()
//	…
//	lang := reloader.Catalog().Match(r.Header.Get("Accept-Language"))
//
// Watch loads the directory as LoadWith does, returning that first load's error, and then
// looks at the directory every WatchOptions.Interval (a second by default, at least 10 ms).
// When the compiled files changed (their names, sizes, modification times, or on Linux
// their inodes and change times; zavrin's temporary files do not count), it loads them
// into a new Catalog and puts that one in place with one atomic store. Reloader.Catalog
// always gives one whole catalog: take it once per request and render from it. Catalogs
// handed out before stay valid and unchanged.
//
// A zavrin run holds an exclusive flock on the compiled directory while it writes there;
// a reload reads under a shared flock on the same directory, so it loads every file of one
// run or none, and a run that starts meanwhile waits until the reload has read. (On
// systems other than Linux the reload does not lock.)
//
// A reload that fails keeps the previous catalog and passes its error to
// WatchOptions.OnError; the same files are not tried again, and the next change of the
// directory is. WatchOptions.OnReload is given each new catalog: with a partial load, its
// LeftOut tells which languages it lacks. The callbacks run one at a time on the
// reloader's goroutine and must not call Close, which stops the watching and waits for
// that goroutine.
//
// # Choosing a language
//
// Catalog.Language finds a language by its identifier as written; Catalog.Match picks the
// best match for a list of preferred BCP 47 tags with golang.org/x/text/language's
// matcher, and the default language when nothing matches. An argument may be a whole
// Accept-Language value; of its arguments together Match reads the first 4096 bytes and
// 64 tags, so that a header as large as net/http accepts (a megabyte) costs no more than
// an ordinary one.
//
// # Rendering
//
// Plural(id, count, vars...) renders the first rule of the translation, in the order the
// text file gave them, whose condition holds for count. Category keys hold by CLDR's
// plural rules (CLDR 48.2.0): "zero", "one", "two", "few" and "many" when count falls in
// that cardinal category of the language, "ordinal-zero" … "ordinal-many" in that ordinal
// category; "other" and "ordinal-other" hold always. A negative count takes the category
// of its absolute value; a category the language lacks never holds, and in a language
// CLDR has no rules for only "other" does. The rules are found by the language's tag with
// CLDR's parent locales (de-AT has de's rules), and they are those of the language whose
// text is rendered: a translation taken from a fallback language is chosen by the
// fallback's rules. Comparison keys compare count with a number n from 0 to 255: "^"
// always holds, "=n", "<n", "<=n", ">n" and ">=n" compare count with n, and "~a-b" holds
// for a <= count <= b. {{.PluralCount}} renders count with the language's digit grouping.
//
// PluralDecimal(id, "1.5", vars...) renders for a decimal count: an optional "-", 1 to 18
// digits, and optionally "." and 1 to 18 digits; PluralFloat(id, 1.5, 1, vars...) writes a
// float64 with that many decimals (0 to 18) as strconv.FormatFloat's 'f' does. Category
// keys take the count's CLDR operands, so the decimals written count (1.5 is "other" in
// English and Russian, "one" in French, "many" in Czech; 1.0 is "other" in English).
// "=n" and "~a-b" hold only for a count without decimals; "<n", "<=n", ">n" and ">=n"
// compare its value ("<2" holds for 1.99, ">2" for 2.01 but not 2.0). {{.PluralCount}}
// shows the decimals given, grouped and with the decimal mark and digits of the language
// asked (a width pads it, with the zero flag with zeros grouped as in a whole count; a
// precision does not apply). A count without decimals renders as Plural does; any other
// text, a NaN, an infinity and a count of 10^18 or more render the marker %!(BADCOUNT).
//
// Text(id, vars...) is for translations used without a count: it renders the first "^",
// "other" or "ordinal-other" rule, or the translation's first rule when it has none of
// them, and {{.PluralCount}} renders the marker %!d(MISSING).
//
// A translation that the language lacks is taken from its fallback, and so on down the
// chain. When the language has the translation but no rule holds for count, its
// MissingPluralRule setting decides: when it is a plural-rule key (such as "^" or "=1")
// the translation's first rule written with that key is rendered; when it is any other
// non-empty text, that text is rendered literally. When that gives nothing (an empty
// setting, or no rule with that key), the fallback is asked the same way. When the
// default language gives nothing either, the result is the marker
// %!(NOPLURALRULE count=<count>). The keys of MissingPluralRule are the comparison keys: a
// category name there is a text.
//
// vars[i] is the translation's declared variable i+1, in declaration order (the order the
// generated constant's comment lists). Embedded translations ({{*Ns.Id}}) render the
// referenced translation in the language asked (with its own fallback chain) and with the
// same count, but with no variables: a variable other than PluralCount inside an embedded
// translation renders its MISSING marker. A VariableTranslation variable takes a
// TransIndex and renders that translation the same way. Embedding is bounded: deeper than
// 128 levels and after 10,000 embedded translations in one call, the marker
// %!(EMBEDLIMIT) is rendered instead of an embedded translation; once the call's output
// reaches 16 MiB, none is started and none goes on being rendered (the marker ends the one
// cut short), so that beyond the text asked for and the arguments, the output stays
// within 16 MiB and one text. The work of one call is bounded as well, at 262,144 steps:
// each language passed and each rule examined in looking up a translation, and each
// record rendered, is one. An ordinary call takes a few dozen; one that runs out (through
// thousands of fallback languages, or hundreds of thousands of records embedded) ends
// with the marker %!(STEPLIMIT).
//
// Variable types and the fmt verb they use, with the record's width, precision, minus and
// zero flags applied as fmt applies them: String %s, Integer %d, Binary %b, Octal %o,
// HexLower %x, HexUpper %X, Scientific %e, Floating %f, Bool %t, Anything %v.
// IntegerWithSymbols (%d) and FloatWithSymbols are formatted by a
// golang.org/x/text/message printer of the language, with its digit grouping and decimal
// separator; FloatWithSymbols uses %.<precision>f when the record has a precision and
// otherwise as many decimals as the shortest form that reads back as the same number,
// always positional (1e6 renders 1,000,000, never in scientific notation); an integer
// argument renders exactly, every digit of its 64 bits, also with the precision's
// decimals (5 with .2 renders 5.00).
// Currency takes a golang.org/x/text/currency Amount, rendered with the currency's symbol
// in the language's number format. DateTime takes a time.Time (or *time.Time) formatted
// by the record's strftime specifier, with the conversions
// %a %A %b %B %h %c %C %d %D %e %F %H %I %j %k %l %m %M %n %p %P %R %s %S %t
// %T %u %w %y %Y %z %Z and %%; any other conversion, and a lone % at the end, stays as
// written. The month and day names (%a %A %b %h %B, and in %c) and the AM/PM marks (%p,
// and %P lower-cased) are CLDR's for the language asked, also in a text taken from a
// fallback; a language CLDR has no names for keeps the English ones. Numbers stay ASCII
// digits. The escapes of a text (\n, \t, \x41, \u00a0, …), which the compiler keeps as
// written inside a specifier, give their characters there too. For Currency, DateTime
// and VariableTranslation the flags pad or cut the rendered text as %s does.
//
// Faults never panic; they render visible markers in the style of fmt, so that they show
// in the application: a missing argument %!d(MISSING) (with the type's verb), an argument
// of the wrong kind %!d(string=x) for fmt's verbs and %!v(int=5) for Currency, DateTime
// and VariableTranslation, surplus arguments %!(EXTRA int=3) at the end, an ID outside the
// dictionary %!(BADID=<id>), a decimal count that is none %!(BADCOUNT), an ID no language
// of the chain translates %!(UNTRANSLATED=<id>), a malformed record of a hostile file
// %!(BADRECORD), the bounds above %!(EMBEDLIMIT) and %!(STEPLIMIT), and a call on a nil
// *Language %!(NOLANGUAGE).
package translate
