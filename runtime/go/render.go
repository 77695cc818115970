package translate

import (
	"bytes"
	"fmt"
	"reflect"
	"strconv"
	"strings"
	"sync"
	"time"
	"unicode/utf8"

	"golang.org/x/text/currency"
	"golang.org/x/text/number"
)

// Bounds of one Plural or Text call. The compiler refuses loops and chains deeper than 100
// in one language; these keep a hostile file (or a chain that continues through fallback
// languages, or a long chain of fallbacks) from recursing without end, multiplying its
// output or its work.
const (
	// maxEmbeddingDepth is the deepest nesting of embedded translations rendered.
	maxEmbeddingDepth = 128
	// maxEmbeddings is the number of embedded translations rendered in one call.
	maxEmbeddings = 10_000
	// maxEmbeddedOutput is the output size of one call after which no embedded
	// translation is started and none that is being rendered goes on: the output stays
	// within it and one text (besides the text asked for and the caller's arguments).
	maxEmbeddedOutput = 16 << 20
	// maxRenderSteps is the work of one call: each language passed and each rule examined
	// in looking up a translation, and each record rendered, is a step. An ordinary call
	// takes a few dozen, the most embeddings of short texts about a hundred thousand; the
	// bound keeps a chain of a thousand fallback languages of 255 rules each, asked for
	// every embedding, or embedded texts of a hundred thousand records from taking
	// seconds (a step of formatting a number takes a few hundred nanoseconds).
	maxRenderSteps = 1 << 18
)

// Markers of a call that reached a bound: embedLimit stands for an embedded translation
// not rendered, or the rest of one; stepLimit ends a call that ran out of steps.
const (
	embedLimit = "%!(EMBEDLIMIT)"
	stepLimit  = "%!(STEPLIMIT)"
)

// Record bytes of a compiled text.
const (
	recordIntroducer = 0xFF
	flagWidth        = 0x10
	flagPrecision    = 0x20
	flagMinus        = 0x40
	flagZero         = 0x80
	flagsMask        = 0xF0
)

// verbs holds the fmt verb of each variable type.
var verbs = [16]byte{'v', 's', 'd', 'b', 'o', 'x', 'X', 'e', 'f', 't', 'v', 'v', 'd', 'f', 'v', 'v'}

// call is the state of one Plural or Text call. Every call makes and zeroes one, so it
// holds little (64 bytes, zeroed in four stores; a field more shows in the cheapest
// render's time): a decimal count lives outside it, in the call's scratch.
type call struct {
	lang  *Language // the language asked
	count int64     // of a decimal count, its integer part
	// dec is the count of PluralDecimal and PluralFloat; nil for a whole count and Text.
	dec *decimalCount
	// memoLang is the language whose categories of the count memo holds (see categoryIn).
	memoLang   *Language
	embeddings int
	steps      int // see maxRenderSteps
	// outside is the output of the call held outside the buffer being appended to (a
	// padded VariableTranslation renders into a buffer of its own first).
	outside  int
	hasCount bool
	// full: the output reached maxEmbeddedOutput inside an embedded translation, whose
	// rest and that of every embedding one are left out. stopped: the steps ran out and
	// nothing more is rendered.
	full, stopped bool
	memo          categoryMemo
}

// scratch is the room of one call kept from call to call: the output buffer and, for
// PluralDecimal and PluralFloat, the count, which lives here rather than in the call that
// every call zeroes (and a pointer to one on the stack would move it to the heap).
type scratch struct {
	buf []byte
	dec decimalCount
}

// maxPooledBuffer is the largest output buffer kept for the next call; a larger one, of a
// rare long text, is left to the collector.
const maxPooledBuffer = 64 << 10

var scratchPool = sync.Pool{New: func() any { return &scratch{buf: make([]byte, 0, 256)} }}

// Plural renders translation id for count: the first of the language's rules, in stored
// order, that holds for count. vars[i] is the translation's declared variable i+1;
// {{.PluralCount}} renders count. See the package documentation for the rules.
func (l *Language) Plural(id TransIndex, count int64, vars ...any) string {
	return l.render(id, &call{lang: l, count: count, hasCount: true}, vars, nil)
}

// PluralDecimal is Plural for a decimal count written as "1.5" or "-2.50": an optional
// "-", one to 18 digits, and optionally "." and one to 18 digits. Category keys take the
// count's CLDR operands (in English 1.5 is "other", in French "one"); "=n" and "~a-b" hold
// only for a count without decimals, "<", "<=", ">" and ">=" compare its value.
// {{.PluralCount}} shows the decimals given, with the language's grouping, decimal mark
// and digits. Any other count text renders the marker %!(BADCOUNT).
func (l *Language) PluralDecimal(id TransIndex, count string, vars ...any) string {
	if l == nil {
		return noLanguage
	}
	s := scratchPool.Get().(*scratch)
	if !s.dec.read(count) {
		scratchPool.Put(s)
		return badCount
	}
	return l.render(id, &call{lang: l, count: s.dec.integer(), dec: &s.dec, hasCount: true}, vars, s)
}

// PluralFloat is PluralDecimal for count written with the given number of decimals (0 to
// 18; fewer are taken as 0, more as 18), as strconv.FormatFloat(count, 'f', decimals, 64)
// writes it: PluralFloat(id, 1.5, 2) renders as PluralDecimal(id, "1.50"). NaN, the
// infinities and counts of 10^18 and more render the marker %!(BADCOUNT).
func (l *Language) PluralFloat(id TransIndex, count float64, decimals int, vars ...any) string {
	if l == nil {
		return noLanguage
	}
	s := scratchPool.Get().(*scratch)
	if !s.dec.readFloat(count, decimals) {
		scratchPool.Put(s)
		return badCount
	}
	return l.render(id, &call{lang: l, count: s.dec.integer(), dec: &s.dec, hasCount: true}, vars, s)
}

// Text renders translation id where no count applies: the first "^", "other" or
// "ordinal-other" rule in stored order, or the first rule when the translation has none.
// {{.PluralCount}} renders the marker %!d(MISSING). vars[i] is the translation's declared
// variable i+1.
func (l *Language) Text(id TransIndex, vars ...any) string {
	return l.render(id, &call{lang: l}, vars, nil)
}

const noLanguage = "%!(NOLANGUAGE)"

// render renders translation id for the call c, in the room s of the pool (nil: one is
// taken), which it gives back unless its buffer grew past maxPooledBuffer.
func (l *Language) render(id TransIndex, c *call, vars []any, s *scratch) string {
	if l == nil {
		return noLanguage
	}
	if s == nil {
		s = scratchPool.Get().(*scratch)
	}
	buf := c.appendTranslation(s.buf[:0], id, vars, 0)
	if int(id) < len(l.catalog.dict.vars) {
		if declared := int(l.catalog.dict.vars[id]); len(vars) > declared {
			buf = appendExtra(buf, vars[declared:])
		}
	}
	out := string(buf)
	if cap(buf) <= maxPooledBuffer {
		s.buf = buf
		scratchPool.Put(s)
	}
	return out
}

// appendTranslation renders translation id as the asked language gives it.
func (c *call) appendTranslation(buf []byte, id TransIndex, vars []any, depth int) []byte {
	text, literal, ok := c.lookup(id)
	if !ok {
		if c.steps > maxRenderSteps {
			return c.stop(buf)
		}
		return append(buf, literal...)
	}
	if literal != "" {
		return append(buf, literal...)
	}
	return c.appendText(buf, text, vars, depth)
}

// lookup finds the text of id for the call: the asked language's matching rule, else its
// MissingPluralRule (rendered literally), else the same from its fallback, and so on to the
// default language. ok is false when the result is a marker.
func (c *call) lookup(id TransIndex) (text []byte, literal string, ok bool) {
	l := c.lang
	if int(id) >= len(l.catalog.dict.ids) {
		return nil, "%!(BADID=" + strconv.FormatUint(uint64(id), 10) + ")", false
	}
	for {
		if c.steps++; c.steps > maxRenderSteps {
			return nil, "", false
		}
		f := l.file
		first, end := f.translations[id], f.translations[id+1]
		if first < end {
			rules := f.rules[first:end]
			var chosen int
			if c.hasCount {
				chosen = c.choose(l, rules)
			} else {
				chosen = chooseWithoutCount(rules)
			}
			if chosen < 0 {
				c.steps += len(rules)
			} else {
				c.steps += chosen
				chosen += int(first)
			}
			if !c.hasCount && chosen < 0 {
				chosen = int(first)
			}
			if chosen >= 0 {
				return f.data[f.rules[chosen].start:f.rules[chosen+1].start], "", true
			}
			if f.missingIsRule {
				c.steps += int(end - first)
				for r := first; r < end; r++ {
					if rl := f.rules[r]; rl.op == f.missingOp && rl.i0 == f.missingI0 {
						return f.data[rl.start:f.rules[r+1].start], "", true
					}
				}
			} else if f.missingPluralRule != "" {
				return nil, f.missingPluralRule, true
			}
			if l.fallback == l {
				return nil, "%!(NOPLURALRULE count=" + c.countText() + ")", false
			}
		} else if l.fallback == l {
			return nil, "%!(UNTRANSLATED=" + strconv.FormatUint(uint64(id), 10) + ")", false
		}
		l = l.fallback
	}
}

const badRecord = "%!(BADRECORD)"

// appendText renders one compiled text.
func (c *call) appendText(buf []byte, text []byte, vars []any, depth int) []byte {
	for len(text) > 0 {
		if c.stopped || depth > 0 && c.full {
			return buf
		}
		if depth > 0 && c.outside+len(buf) >= maxEmbeddedOutput {
			c.full = true
			return append(buf, embedLimit...)
		}
		i := bytes.IndexByte(text, recordIntroducer)
		if i < 0 {
			return append(buf, text...)
		}
		buf = append(buf, text[:i]...)
		text = text[i:]
		if c.steps++; c.steps > maxRenderSteps {
			return c.stop(buf)
		}
		if len(text) < 3 {
			return append(buf, badRecord...)
		}
		index, fb := text[1], text[2]
		typ := fb & 0x0F
		if typ == typeStaticTranslation {
			if len(text) < 7 {
				return append(buf, badRecord...)
			}
			id := TransIndex(text[3]) | TransIndex(text[4])<<8 | TransIndex(text[5])<<16 | TransIndex(text[6])<<24
			buf = c.appendEmbedded(buf, id, depth)
			text = text[7:]
			continue
		}
		p := 3
		width, prec := -1, -1
		if fb&flagWidth != 0 {
			if p >= len(text) {
				return append(buf, badRecord...)
			}
			width = int(text[p])
			p++
		}
		if fb&flagPrecision != 0 {
			if p >= len(text) {
				return append(buf, badRecord...)
			}
			prec = int(text[p])
			p++
		}
		var spec []byte
		if typ == typeDateTime {
			if p >= len(text) || len(text)-p-1 < int(text[p]) {
				return append(buf, badRecord...)
			}
			spec = text[p+1 : p+1+int(text[p])]
			p += 1 + int(text[p])
		}
		text = text[p:]

		var arg any
		switch {
		case index == 0 && c.dec != nil && c.dec.hasFraction():
			buf = c.appendDecimal(buf, fb, width)
			continue
		case index == 0 && c.hasCount:
			arg = c.count
		case index == 0 || int(index) > len(vars):
			buf = append(buf, '%', '!', verbs[typ])
			buf = append(buf, "(MISSING)"...)
			continue
		default:
			arg = vars[index-1]
		}
		buf = c.appendVariable(buf, typ, fb, width, prec, spec, arg, depth)
	}
	return buf
}

func (c *call) appendEmbedded(buf []byte, id TransIndex, depth int) []byte {
	if c.stopped {
		return buf
	}
	if c.full || depth >= maxEmbeddingDepth || c.embeddings >= maxEmbeddings || c.outside+len(buf) >= maxEmbeddedOutput {
		return append(buf, embedLimit...)
	}
	c.embeddings++
	return c.appendTranslation(buf, id, nil, depth+1)
}

// countText is the count as the call was given it.
func (c *call) countText() string {
	if c.dec != nil {
		return string(c.dec.text[:c.dec.n])
	}
	return strconv.FormatInt(c.count, 10)
}

// stop ends the call's rendering, which ran out of steps, with the marker.
func (c *call) stop(buf []byte) []byte {
	if c.stopped {
		return buf
	}
	c.stopped = true
	return append(buf, stepLimit...)
}

// appendVariable formats one argument by its variable type and flags.
func (c *call) appendVariable(buf []byte, typ, fb byte, width, prec int, spec []byte, arg any, depth int) []byte {
	if fb&flagsMask == 0 {
		// Fast paths: the same output as fmt for these types without flags.
		switch typ {
		case typeString, typeAnything:
			if s, ok := arg.(string); ok {
				return append(buf, s...)
			}
		case typeBool:
			if b, ok := arg.(bool); ok {
				return strconv.AppendBool(buf, b)
			}
		}
		if typ == typeInteger || typ == typeAnything {
			switch v := arg.(type) {
			case int:
				return strconv.AppendInt(buf, int64(v), 10)
			case int64:
				return strconv.AppendInt(buf, v, 10)
			case int32:
				return strconv.AppendInt(buf, int64(v), 10)
			case uint:
				return strconv.AppendUint(buf, uint64(v), 10)
			case uint64:
				return strconv.AppendUint(buf, v, 10)
			case uint32:
				return strconv.AppendUint(buf, uint64(v), 10)
			}
		}
	}
	switch typ {
	case typeIntegerWithSymbols, typeFloatWithSymbols:
		verb := verbs[typ]
		if typ == typeFloatWithSymbols {
			// Without a precision a float shows as many decimals as the shortest form that
			// reads back as the same number, always in positional notation; an integer
			// shows exactly, with the precision's decimals when there is one.
			switch v := reflect.ValueOf(arg); v.Kind() {
			case reflect.Float32, reflect.Float64:
				if prec < 0 {
					prec = shortestDecimals(v.Float(), v.Type().Bits())
				}
			case reflect.Int, reflect.Int8, reflect.Int16, reflect.Int32, reflect.Int64:
				if prec >= 0 {
					return c.appendIntegerWithDecimals(buf, fb, width, prec, v.Int())
				}
				verb = 'd'
			case reflect.Uint, reflect.Uint8, reflect.Uint16, reflect.Uint32, reflect.Uint64, reflect.Uintptr:
				if prec >= 0 {
					return c.appendIntegerWithDecimals(buf, fb, width, prec, v.Uint())
				}
				verb = 'd'
			}
		}
		var f formatBytes
		w := appendWriter{buf}
		c.lang.printer.Fprintf(&w, f.build(fb, width, prec, verb), arg)
		return w.buf
	case typeCurrency:
		amount, ok := arg.(currency.Amount)
		if !ok {
			return appendWrongKind(buf, arg)
		}
		w := appendWriter{}
		c.lang.printer.Fprint(&w, currency.Symbol(amount))
		return appendPadded(buf, fb, width, prec, w.buf)
	case typeDateTime:
		t, ok := arg.(time.Time)
		if !ok {
			if tp, isPtr := arg.(*time.Time); isPtr && tp != nil {
				t, ok = *tp, true
			}
		}
		if !ok {
			return appendWrongKind(buf, arg)
		}
		// The names are those of the language asked, whichever language's text this is.
		if fb&flagsMask == 0 {
			return appendStrftime(buf, t, spec, c.lang.names)
		}
		return appendPadded(buf, fb, width, prec, appendStrftime(nil, t, spec, c.lang.names))
	case typeVariableTranslation, typeStaticTranslation:
		id, ok := arg.(TransIndex)
		if !ok {
			return appendWrongKind(buf, arg)
		}
		if fb&flagsMask == 0 {
			return c.appendEmbedded(buf, id, depth)
		}
		c.outside += len(buf)
		text := c.appendEmbedded(nil, id, depth)
		c.outside -= len(buf)
		return appendPadded(buf, fb, width, prec, text)
	}
	var f formatBytes
	return fmt.Appendf(buf, f.build(fb, width, prec, verbs[typ]), arg)
}

// appendIntegerWithDecimals formats integer (an int64 or a uint64) as the language's
// printer formats a float with %f and the record's flags, from the integer's own digits:
// a float64 holds only 53 bits of them.
func (c *call) appendIntegerWithDecimals(buf []byte, fb byte, width, prec int, integer any) []byte {
	minus := fb&flagMinus != 0
	opts := []number.Option{number.Scale(prec)}
	if fb&flagZero != 0 && !minus && width >= 0 {
		// Zeros fill the integer digits up to the width less the decimals, as for a float.
		digits := width
		if prec > 0 {
			digits -= 1 + prec
		}
		if digits > 1 {
			opts = append(opts, number.MinIntegerDigits(digits))
		}
	}
	w := appendWriter{}
	c.lang.printer.Fprint(&w, number.Decimal(integer, opts...))
	pad := width - utf8.RuneCount(w.buf)
	if pad <= 0 {
		return append(buf, w.buf...)
	}
	if minus {
		return append(append(buf, w.buf...), strings.Repeat(" ", pad)...)
	}
	return append(append(buf, strings.Repeat(" ", pad)...), w.buf...)
}

// appendPadded appends text as fmt's %s pads and cuts a string with the record's flags.
func appendPadded(buf []byte, fb byte, width, prec int, text []byte) []byte {
	if fb&flagsMask == 0 {
		return append(buf, text...)
	}
	var f formatBytes
	return fmt.Appendf(buf, f.build(fb, width, prec, 's'), text)
}

// appendWrongKind is the marker of an argument that the variable type cannot format.
func appendWrongKind(buf []byte, arg any) []byte {
	if arg == nil {
		return append(buf, "%!v(<nil>)"...)
	}
	return fmt.Appendf(buf, "%%!v(%T=%v)", arg, arg)
}

// appendExtra is fmt's marker of surplus arguments.
func appendExtra(buf []byte, extra []any) []byte {
	buf = append(buf, "%!(EXTRA "...)
	for i, a := range extra {
		if i > 0 {
			buf = append(buf, ", "...)
		}
		if a == nil {
			buf = append(buf, "<nil>"...)
		} else {
			buf = fmt.Appendf(buf, "%T=%v", a, a)
		}
	}
	return append(buf, ')')
}

// formatBytes builds a fmt format such as "%-08.2f" without allocating.
type formatBytes struct {
	b [24]byte
}

func (f *formatBytes) build(fb byte, width, prec int, verb byte) string {
	b := append(f.b[:0], '%')
	if fb&flagMinus != 0 {
		b = append(b, '-')
	}
	if fb&flagZero != 0 {
		b = append(b, '0')
	}
	if width >= 0 {
		b = strconv.AppendInt(b, int64(width), 10)
	}
	if prec >= 0 {
		b = append(b, '.')
		b = strconv.AppendInt(b, int64(prec), 10)
	}
	b = append(b, verb)
	return string(b)
}

// appendWriter is an io.Writer appending to a byte slice.
type appendWriter struct{ buf []byte }

func (w *appendWriter) Write(p []byte) (int, error) {
	w.buf = append(w.buf, p...)
	return len(p), nil
}

// shortestDecimals is the number of digits after the decimal point of the shortest
// positional form of a float of bits bits that reads back as the same value.
func shortestDecimals(v float64, bits int) int {
	text := strconv.FormatFloat(v, 'f', -1, bits)
	if dot := strings.IndexByte(text, '.'); dot >= 0 {
		return len(text) - dot - 1
	}
	return 0
}
