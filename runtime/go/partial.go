package translate

import (
	"io/fs"
	"os"
	"path"
	"path/filepath"
)

// Options change how LoadWith and LoadFSWith load a directory. The zero value loads as
// Load and LoadFS do.
type Options struct {
	// Partial loads what can be loaded: a language other than the default one whose file
	// cannot be used is left out of the catalog instead of failing the load, and
	// Catalog.LeftOut reports it. The dictionary, the variable dictionary and the default
	// language must load as in a strict load. See the package documentation.
	Partial bool
}

// LoadWith is Load with options; LoadWith(dir, defaultLanguage, Options{}) is Load.
func LoadWith(dir, defaultLanguage string, opts Options) (*Catalog, error) {
	return load(os.DirFS(dir), ".", defaultLanguage, func(name string) string { return filepath.Join(dir, name) }, opts)
}

// LoadFSWith is LoadFS with options.
func LoadFSWith(fsys fs.FS, dir, defaultLanguage string, opts Options) (*Catalog, error) {
	return load(fsys, dir, defaultLanguage, func(name string) string { return path.Join(dir, name) }, opts)
}

// LeftOut lists the languages that a partial load left out, in identifier order, each
// with the error that a strict load would have failed with for it. It is nil when nothing
// was left out, and always for a strict load.
func (c *Catalog) LeftOut() []*LoadError {
	if len(c.leftOut) == 0 {
		return nil
	}
	return append([]*LoadError(nil), c.leftOut...)
}

// linkPartial keeps the languages of c.identifiers that loaded (langs[i] without errs[i])
// and links them to their fallbacks. It leaves out, instead of failing, a language whose
// FallbackLanguage names no language of the directory and every language on a loop of
// fallbacks. A language whose fallback is left out follows the fallback that the left-out
// language's file names, as far as that file could be read, and so on; where that is not
// known, names nothing, or comes round again, it falls back to the default language. Only
// a failure of the default language's file fails the load.
func (c *Catalog) linkPartial(langs []*Language, errs []*LoadError, defaultLanguage string, file func(string) compiledFile) *LoadError {
	type state struct {
		lang     *Language // nil once left out
		settings *Language // what a left-out file's settings say, or nil
		err      *LoadError
	}
	states := make(map[string]*state, len(c.identifiers))
	for i, id := range c.identifiers {
		s := &state{lang: langs[i], err: errs[i]}
		if s.err != nil {
			s.settings, s.lang = s.lang, nil
		}
		states[id] = s
	}
	def := states[defaultLanguage]
	if def.err != nil {
		return def.err
	}
	c.def = def.lang
	c.def.fallback = c.def
	leaveOut := func(id string, err *LoadError) {
		s := states[id]
		s.settings, s.lang, s.err = s.lang, nil, err
	}

	// A name of no file in the directory depends on nothing else.
	for _, id := range c.identifiers {
		if s := states[id]; s.lang != nil && s.lang != c.def {
			if name := s.lang.file.fallbackName; name != "" && states[name] == nil {
				leaveOut(id, fallbackMissing(file(id), name))
			}
		}
	}
	// resolve finds the kept language that l falls back to, through left-out ones. What
	// each left-out language leads to is kept in leadsTo (nil while it is being found), so
	// that each is passed once however many languages fall back to it.
	var leadsTo map[string]*Language
	resolve := func(l *Language) *Language {
		name := l.file.fallbackName
		var path []string
		to := c.def
	walk:
		for {
			s := states[name]
			switch {
			case name == "" || s == nil:
				break walk
			case s.lang != nil:
				to = s.lang
				break walk
			case s.settings == nil:
				break walk
			}
			if known, seen := leadsTo[name]; seen {
				if known != nil { // else it came round a loop
					to = known
				}
				break walk
			}
			leadsTo[name] = nil
			path = append(path, name)
			name = s.settings.file.fallbackName
		}
		for _, name := range path {
			leadsTo[name] = to
		}
		return to
	}
	// Links until no loop is left: leaving a loop's languages out can only send the
	// languages that fell back into it on to the default language.
	for {
		leadsTo = map[string]*Language{}
		for _, id := range c.identifiers {
			if s := states[id]; s.lang != nil && s.lang != c.def {
				s.lang.fallback = resolve(s.lang)
			}
		}
		loops := c.fallbackLoops(func(id string) *Language { return states[id].lang })
		if len(loops) == 0 {
			break
		}
		for _, id := range loops {
			leaveOut(id, fallbackLoop(file(id), id, states[id].lang.file.fallbackName))
		}
	}

	kept := make([]string, 0, len(c.identifiers))
	for _, id := range c.identifiers {
		if s := states[id]; s.lang != nil {
			kept = append(kept, id)
			c.languages[id] = s.lang
		} else {
			c.leftOut = append(c.leftOut, s.err)
		}
	}
	c.identifiers = kept
	return nil
}

// fallbackLoops returns, in identifier order, the kept languages (lang gives nil for the
// others) that are on a loop of fallback links, which never reaches the default language.
func (c *Catalog) fallbackLoops(lang func(id string) *Language) []string {
	const (
		unseen = iota
		onPath
		done
	)
	mark := map[*Language]int{}
	onLoop := map[*Language]bool{}
	for _, id := range c.identifiers {
		var path []*Language
		for l := lang(id); l != nil && l != c.def && mark[l] == unseen; l = l.fallback {
			mark[l] = onPath
			path = append(path, l)
		}
		if n := len(path); n > 0 {
			if end := path[n-1].fallback; end != c.def && mark[end] == onPath {
				for k := n - 1; ; k-- {
					onLoop[path[k]] = true
					if path[k] == end {
						break
					}
				}
			}
		}
		for _, l := range path {
			mark[l] = done
		}
	}
	var loops []string
	for _, id := range c.identifiers {
		if l := lang(id); l != nil && onLoop[l] {
			loops = append(loops, id)
		}
	}
	return loops
}
