package translate

import (
	"bytes"
	"fmt"
	"reflect"
	"strconv"
	"strings"
	"sync"
	"time"

	"golang.org/x/text/currency"
)

// Bounds of embedded translations. The compiler refuses loops and chains deeper than 100
// in one language; these keep a hostile file (or a chain that continues through fallback
// languages) from recursing without end or multiplying its output.
const (
	// maxEmbeddingDepth is the deepest nesting of embedded translations rendered.
	maxEmbeddingDepth = 128
	// maxEmbeddings is the number of embedded translations rendered in one call.
	maxEmbeddings = 10_000
	// maxEmbeddedOutput is the output size after which no further embedded translation
	// is rendered in one call.
	maxEmbeddedOutput = 16 << 20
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

// Plural-rule operators.
const (
	opAlways = iota
	opEqual
	opLess
	opLessEqual
	opGreater
	opGreaterEqual
)

// verbs holds the fmt verb of each variable type.
var verbs = [16]byte{'v', 's', 'd', 'b', 'o', 'x', 'X', 'e', 'f', 't', 'v', 'v', 'd', 'f', 'v', 'v'}

// holds reports whether the stored rule (op, i0) holds for count.
func holds(op, i0 byte, count int64) bool {
	n := int64(i0)
	switch op & 7 {
	case opAlways:
		return op == opAlways
	case opEqual:
		return op == opEqual && count == n
	case opLess:
		return op == opLess && count < n
	case opLessEqual:
		return op == opLessEqual && count <= n
	case opGreater:
		return op == opGreater && count > n
	case opGreaterEqual:
		return op == opGreaterEqual && count >= n
	default: // 6 or 7: a range a … a+d
		d := int64(op>>3) + 32*int64(op&1)
		return count >= n && count <= n+d
	}
}

// call is the state of one Plural or Text call.
type call struct {
	lang       *Language // the language asked
	count      int64
	hasCount   bool
	embeddings int
	// outside is the output of the call held outside the buffer being appended to (a
	// padded VariableTranslation renders into a buffer of its own first).
	outside int
}

var bufferPool = sync.Pool{New: func() any { b := make([]byte, 0, 256); return &b }}

// Plural renders translation id for count: the first of the language's rules, in stored
// order, that holds for count. vars[i] is the translation's declared variable i+1;
// {{.PluralCount}} renders count. See the package documentation for the rules.
func (l *Language) Plural(id TransIndex, count int64, vars ...any) string {
	return l.render(id, call{lang: l, count: count, hasCount: true}, vars)
}

// Text renders translation id where no count applies: the first "^" rule in stored order,
// or the first rule when the translation has no "^" rule. {{.PluralCount}} renders the
// marker %!d(MISSING). vars[i] is the translation's declared variable i+1.
func (l *Language) Text(id TransIndex, vars ...any) string {
	return l.render(id, call{lang: l}, vars)
}

func (l *Language) render(id TransIndex, c call, vars []any) string {
	if l == nil {
		return "%!(NOLANGUAGE)"
	}
	bp := bufferPool.Get().(*[]byte)
	buf := c.appendTranslation((*bp)[:0], id, vars, 0)
	if int(id) < len(l.catalog.dict.vars) {
		if declared := int(l.catalog.dict.vars[id]); len(vars) > declared {
			buf = appendExtra(buf, vars[declared:])
		}
	}
	s := string(buf)
	if cap(buf) <= 64<<10 {
		*bp = buf
		bufferPool.Put(bp)
	}
	return s
}

// appendTranslation renders translation id as the asked language gives it.
func (c *call) appendTranslation(buf []byte, id TransIndex, vars []any, depth int) []byte {
	text, literal, ok := c.lookup(id)
	if !ok {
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
		f := l.file
		first, end := f.translations[id], f.translations[id+1]
		if first < end {
			chosen := -1
			for r := first; r < end; r++ {
				rl := f.rules[r]
				if c.hasCount {
					if holds(rl.op, rl.i0, c.count) {
						chosen = int(r)
						break
					}
				} else if rl.op == opAlways {
					chosen = int(r)
					break
				}
			}
			if !c.hasCount && chosen < 0 {
				chosen = int(first)
			}
			if chosen >= 0 {
				return f.data[f.rules[chosen].start:f.rules[chosen+1].start], "", true
			}
			if f.missingIsRule {
				for r := first; r < end; r++ {
					if rl := f.rules[r]; rl.op == f.missingOp && rl.i0 == f.missingI0 {
						return f.data[rl.start:f.rules[r+1].start], "", true
					}
				}
			} else if f.missingPluralRule != "" {
				return nil, f.missingPluralRule, true
			}
			if l.fallback == l {
				return nil, "%!(NOPLURALRULE count=" + strconv.FormatInt(c.count, 10) + ")", false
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
		i := bytes.IndexByte(text, recordIntroducer)
		if i < 0 {
			return append(buf, text...)
		}
		buf = append(buf, text[:i]...)
		text = text[i:]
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
	if depth >= maxEmbeddingDepth || c.embeddings >= maxEmbeddings || c.outside+len(buf) >= maxEmbeddedOutput {
		return append(buf, "%!(EMBEDLIMIT)"...)
	}
	c.embeddings++
	return c.appendTranslation(buf, id, nil, depth+1)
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
				if verb = 'd'; prec >= 0 {
					verb, arg = 'f', float64(v.Int())
				}
			case reflect.Uint, reflect.Uint8, reflect.Uint16, reflect.Uint32, reflect.Uint64, reflect.Uintptr:
				if verb = 'd'; prec >= 0 {
					verb, arg = 'f', float64(v.Uint())
				}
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
		if fb&flagsMask == 0 {
			return appendStrftime(buf, t, spec)
		}
		return appendPadded(buf, fb, width, prec, appendStrftime(nil, t, spec))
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
