package translate

import (
	"math"
	"strconv"
	"unicode"
	"unicode/utf8"

	"golang.org/x/text/message"
	"golang.org/x/text/number"
)

// Decimal counts ("1.5", "-2.50"): their reading, what comparison keys make of them and
// how {{.PluralCount}} shows them in a language.

// Bounds of a decimal count: its integer part fits a uint64, and so do its fraction digits
// read as an integer (CLDR's f and t operands).
const (
	// maxCountIntegerDigits is the most digits before the decimal point.
	maxCountIntegerDigits = 18
	// maxCountFractionDigits is the most digits after it.
	maxCountFractionDigits = 18
	// maxCountBytes is the longest count text: a sign, the digits and the point.
	maxCountBytes = 1 + maxCountIntegerDigits + 1 + maxCountFractionDigits
)

// badCount is the marker of a decimal count that is not one.
const badCount = "%!(BADCOUNT)"

// decimalCount is a decimal count as it was written, with its operands.
type decimalCount struct {
	text     [maxCountBytes]byte
	n        uint8 // bytes of text
	point    uint8 // index of the ".", n when there is none
	negative bool  // written with "-", and not zero
	operands pluralOperands
}

// read takes count, an optional "-", one to maxCountIntegerDigits digits and optionally a
// "." and one to maxCountFractionDigits digits; false for anything else.
func (d *decimalCount) read(count string) bool {
	if len(count) > maxCountBytes {
		return false
	}
	d.n = uint8(copy(d.text[:], count))
	return d.parse()
}

// parse reads the count from d.text[:d.n].
func (d *decimalCount) parse() bool {
	t := d.text[:d.n]
	p := 0
	negative := p < len(t) && t[p] == '-'
	if negative {
		p++
	}
	digits := func() (v uint64, n int) {
		for ; p < len(t) && t[p] >= '0' && t[p] <= '9'; p++ {
			v = v*10 + uint64(t[p]-'0')
			n++
		}
		return v, n
	}
	var o pluralOperands
	var n int
	if o.i, n = digits(); n == 0 || n > maxCountIntegerDigits {
		return false
	}
	d.point = uint8(p)
	if p < len(t) {
		if t[p] != '.' {
			return false
		}
		p++
		if o.f, n = digits(); n == 0 || n > maxCountFractionDigits || p != len(t) {
			return false
		}
		o.v, o.w, o.t = uint32(n), uint32(n), o.f
		for o.w > 0 && o.t%10 == 0 {
			o.t /= 10
			o.w--
		}
	}
	d.operands = o
	d.negative = negative && (o.i != 0 || o.f != 0)
	return true
}

// readFloat takes count written with the given number of decimals (at least 0, at most
// maxCountFractionDigits); false for NaN, an infinity and a value of more than
// maxCountIntegerDigits integer digits.
func (d *decimalCount) readFloat(count float64, decimals int) bool {
	if decimals < 0 {
		decimals = 0
	} else if decimals > maxCountFractionDigits {
		decimals = maxCountFractionDigits
	}
	if math.IsNaN(count) || math.Abs(count) >= 1e18 {
		return false
	}
	// At most a sign, 18 integer digits, the point and 18 decimals: within d.text.
	d.n = uint8(len(strconv.AppendFloat(d.text[:0], count, 'f', decimals, 64)))
	return d.parse()
}

// integer is the count without its fraction, with its sign.
func (d *decimalCount) integer() int64 {
	if d.negative {
		return -int64(d.operands.i)
	}
	return int64(d.operands.i)
}

// hasFraction: the count has visible decimals.
func (d *decimalCount) hasFraction() bool { return d.operands.v > 0 }

// holds reports whether the stored comparison rule (op, i0) holds for the count. "=n" and
// "~a-b" hold only for a count without visible decimals; "<", "<=", ">" and ">=" compare its
// value; "^" holds.
func (d *decimalCount) holds(op, i0 byte) bool {
	if !d.hasFraction() {
		return holds(op, i0, d.integer())
	}
	// The value is -(i + x) or i + x with 0 <= x < 1, x > 0 when f is; n is 0 to 255.
	n, i, neg, x := uint64(i0), d.operands.i, d.negative, d.operands.f != 0
	switch op {
	case opAlways:
		return true
	case opLess:
		return neg || i < n
	case opLessEqual:
		return neg || i < n || i == n && !x
	case opGreater:
		return !neg && (i > n || i == n && x)
	case opGreaterEqual:
		return !neg && i >= n
	}
	return false
}

// decimalSymbols are a language's signs for a decimal count, as its printer writes them.
type decimalSymbols struct {
	minus, minusAfter string // around a negative number
	point             string // the decimal mark
	digits            [10]string
}

var asciiSymbols = decimalSymbols{minus: "-", point: ".", digits: [10]string{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}}

// decimalSymbols gives the language's signs, read from its printer when first needed.
func (l *Language) decimalSymbols() *decimalSymbols {
	l.decimalOnce.Do(func() { l.decimal = symbolsOf(l.printer) })
	return &l.decimal
}

// symbolsOf reads the signs from the way p writes -1234567890.5: the digits in that order,
// what comes before the first and after the last, and what separates the last integer digit
// from the fraction. ASCII signs when the output does not read that way.
func symbolsOf(p *message.Printer) decimalSymbols {
	text := p.Sprintf("%.1f", -1234567890.5)
	const order = "12345678905"
	var s decimalSymbols
	seen, first, last, intEnd := 0, -1, 0, 0
	for i, r := range text {
		if !unicode.IsDigit(r) {
			continue
		}
		if seen == len(order) {
			return asciiSymbols
		}
		value := order[seen] - '0'
		if s.digits[value] == "" {
			s.digits[value] = string(r)
		} else if s.digits[value] != string(r) {
			return asciiSymbols
		}
		if first < 0 {
			first = i
		}
		if seen == len(order)-1 {
			s.point = text[intEnd:i]
		}
		seen++
		last = i + utf8.RuneLen(r)
		intEnd = last
	}
	if seen != len(order) || s.point == "" || first == 0 {
		return asciiSymbols
	}
	s.minus, s.minusAfter = text[:first], text[last:]
	return s
}

// appendDecimal appends the count with a fraction as the language asked writes it: the
// integer digits grouped as its printer groups an integer, then its decimal mark and the
// fraction digits as given. A width pads it with spaces, after it with the minus flag; with
// the zero flag the integer part takes zeros up to the width less the mark and the decimals,
// grouped with its digits as the printer pads a whole count or a float ("%011.1f" of 1234.5
// in English is 000,001,234.5). A precision does not apply.
func (c *call) appendDecimal(buf []byte, fb byte, width int) []byte {
	s := c.lang.decimalSymbols()
	d := c.dec
	start := len(buf)
	if d.negative {
		buf = append(buf, s.minus...)
	}
	if digits := width - 1 - int(d.operands.v); fb&flagZero != 0 && fb&flagMinus == 0 && digits > 1 {
		buf = c.appendZeroPadded(buf, d.operands.i, digits)
	} else {
		w := appendWriter{buf}
		c.lang.printer.Fprintf(&w, "%d", d.operands.i)
		buf = w.buf
	}
	buf = append(buf, s.point...)
	for _, ch := range d.text[d.point+1 : d.n] {
		buf = append(buf, s.digits[ch-'0']...)
	}
	if d.negative {
		buf = append(buf, s.minusAfter...)
	}
	// With the zero flag the digits, the mark and the decimals fill the width already.
	pad := width - utf8.RuneCount(buf[start:])
	switch {
	case fb&flagsMask == 0 || pad <= 0:
		return buf
	case fb&flagMinus != 0:
		return appendRepeated(buf, " ", pad)
	}
	return insertRepeated(buf, start, " ", pad)
}

// appendZeroPadded appends integer with zeros up to digits digits, grouped as the
// language's printer groups them.
func (c *call) appendZeroPadded(buf []byte, integer uint64, digits int) []byte {
	w := appendWriter{buf}
	c.lang.printer.Fprint(&w, number.Decimal(integer, number.MinIntegerDigits(digits)))
	return w.buf
}

func appendRepeated(buf []byte, s string, n int) []byte {
	for ; n > 0; n-- {
		buf = append(buf, s...)
	}
	return buf
}

// insertRepeated inserts n copies of s at buf[at].
func insertRepeated(buf []byte, at int, s string, n int) []byte {
	end := len(buf)
	buf = appendRepeated(buf, s, n)
	copy(buf[at+n*len(s):], buf[at:end])
	for k := 0; k < n; k++ {
		copy(buf[at+k*len(s):], s)
	}
	return buf
}
