package translate

import (
	"strconv"
	"time"
	"unicode"
	"unicode/utf8"
)

// appendStrftime formats t by a strftime specifier. The names of months and weekdays and
// the AM/PM marks are those of names, English when names is nil; numbers are ASCII digits.
// Conversions: %a %A %b %B %h %c %C %d %D %e %F %H %I %j %k %l %m %M %n %p %P %R %s %S
// %t %T %u %w %y %Y %z %Z and %%; any other conversion, and a lone % at the end, stays
// as written. The escapes of the rest of a text, which the compiler stores as written
// inside a specifier, give their characters here.
func appendStrftime(buf []byte, t time.Time, spec []byte, names *dateNames) []byte {
	for i := 0; i < len(spec); i++ {
		ch := spec[i]
		if ch == '\\' {
			if out, n := appendEscape(buf, spec[i:]); n > 0 {
				buf = out
				i += n - 1
				continue
			}
		}
		if ch != '%' || i+1 == len(spec) {
			buf = append(buf, ch)
			continue
		}
		i++
		if names != nil {
			if out, ok := appendDateName(buf, t, spec[i], names); ok {
				buf = out
				continue
			}
		}
		switch spec[i] {
		case 'a':
			buf = append(buf, t.Weekday().String()[:3]...)
		case 'A':
			buf = append(buf, t.Weekday().String()...)
		case 'b', 'h':
			buf = append(buf, t.Month().String()[:3]...)
		case 'B':
			buf = append(buf, t.Month().String()...)
		case 'c':
			buf = t.AppendFormat(buf, "Mon Jan _2 15:04:05 2006")
		case 'C':
			buf = appendPadded2(buf, t.Year()/100, '0')
		case 'd':
			buf = appendPadded2(buf, t.Day(), '0')
		case 'D':
			buf = t.AppendFormat(buf, "01/02/06")
		case 'e':
			buf = appendPadded2(buf, t.Day(), ' ')
		case 'F':
			buf = t.AppendFormat(buf, "2006-01-02")
		case 'H':
			buf = appendPadded2(buf, t.Hour(), '0')
		case 'I':
			buf = appendPadded2(buf, hour12(t), '0')
		case 'j':
			day := t.YearDay()
			if day < 100 {
				buf = append(buf, '0')
			}
			buf = appendPadded2(buf, day, '0')
		case 'k':
			buf = appendPadded2(buf, t.Hour(), ' ')
		case 'l':
			buf = appendPadded2(buf, hour12(t), ' ')
		case 'm':
			buf = appendPadded2(buf, int(t.Month()), '0')
		case 'M':
			buf = appendPadded2(buf, t.Minute(), '0')
		case 'n':
			buf = append(buf, '\n')
		case 'p':
			buf = t.AppendFormat(buf, "PM")
		case 'P':
			buf = t.AppendFormat(buf, "pm")
		case 'R':
			buf = t.AppendFormat(buf, "15:04")
		case 's':
			buf = strconv.AppendInt(buf, t.Unix(), 10)
		case 'S':
			buf = appendPadded2(buf, t.Second(), '0')
		case 't':
			buf = append(buf, '\t')
		case 'T':
			buf = t.AppendFormat(buf, "15:04:05")
		case 'u':
			day := int(t.Weekday())
			if day == 0 {
				day = 7
			}
			buf = strconv.AppendInt(buf, int64(day), 10)
		case 'w':
			buf = strconv.AppendInt(buf, int64(t.Weekday()), 10)
		case 'y':
			buf = appendPadded2(buf, t.Year()%100, '0')
		case 'Y':
			buf = strconv.AppendInt(buf, int64(t.Year()), 10)
		case 'z':
			buf = t.AppendFormat(buf, "-0700")
		case 'Z':
			buf = t.AppendFormat(buf, "MST")
		case '%':
			buf = append(buf, '%')
		default:
			buf = append(buf, '%', spec[i])
		}
	}
	return buf
}

// appendDateName appends what conversion ch gives in a language of names: a name, a
// day-period mark or the date and time of %c; ok is false for a conversion of numbers.
func appendDateName(buf []byte, t time.Time, ch byte, names *dateNames) (out []byte, ok bool) {
	switch ch {
	case 'a':
		return append(buf, names.daysAbbreviated[t.Weekday()]...), true
	case 'A':
		return append(buf, names.days[t.Weekday()]...), true
	case 'b', 'h':
		return append(buf, names.monthsAbbreviated[t.Month()-1]...), true
	case 'B':
		return append(buf, names.months[t.Month()-1]...), true
	case 'c': // as the English "Mon Jan _2 15:04:05 2006", with the language's names
		buf = append(append(buf, names.daysAbbreviated[t.Weekday()]...), ' ')
		buf = append(append(buf, names.monthsAbbreviated[t.Month()-1]...), ' ')
		return t.AppendFormat(buf, "_2 15:04:05 2006"), true
	case 'p':
		return append(buf, dayPeriod(t, names)...), true
	case 'P':
		for _, r := range dayPeriod(t, names) {
			buf = utf8.AppendRune(buf, unicode.ToLower(r))
		}
		return buf, true
	}
	return buf, false
}

// dayPeriod is the abbreviated AM or PM mark of t's hour.
func dayPeriod(t time.Time, names *dateNames) string {
	if t.Hour() < 12 {
		return names.am
	}
	return names.pm
}

func hour12(t time.Time) int {
	h := t.Hour() % 12
	if h == 0 {
		h = 12
	}
	return h
}

// appendPadded2 appends n with at least two digits, padded by pad.
func appendPadded2(buf []byte, n int, pad byte) []byte {
	if n < 0 {
		n = -n
		buf = append(buf, '-')
	}
	if n < 10 {
		buf = append(buf, pad)
	}
	return strconv.AppendInt(buf, int64(n), 10)
}

// appendEscape appends what the escape at the start of s gives (a backslash and, in
// either case, one of \\ \a \b \f \n \r \t \v, \x and two hex digits, \u and two to six
// hex digits) and returns the number of bytes it took; 0 when s starts no escape that
// gives a character (\xFF, a surrogate or a value beyond U+10FFFF stay as written).
func appendEscape(buf, s []byte) ([]byte, int) {
	if len(s) < 2 {
		return buf, 0
	}
	if s[1] == '\\' {
		return append(buf, '\\'), 2
	}
	hex := func(from, most int) (rune, int) {
		var v rune
		n := 0
		for ; n < most && from+n < len(s); n++ {
			c := s[from+n]
			switch {
			case c >= '0' && c <= '9':
				c -= '0'
			case c|0x20 >= 'a' && c|0x20 <= 'f':
				c = c | 0x20 - 'a' + 10
			default:
				return v, n
			}
			v = v<<4 | rune(c)
		}
		return v, n
	}
	switch s[1] | 0x20 {
	case 'a':
		return append(buf, 0x07), 2
	case 'b':
		return append(buf, 0x08), 2
	case 'f':
		return append(buf, 0x0C), 2
	case 'n':
		return append(buf, 0x0A), 2
	case 'r':
		return append(buf, 0x0D), 2
	case 't':
		return append(buf, 0x09), 2
	case 'v':
		return append(buf, 0x0B), 2
	case 'x':
		if v, n := hex(2, 2); n == 2 && v != 0xFF {
			return append(buf, byte(v)), 4
		}
	case 'u':
		if v, n := hex(2, 6); n >= 2 && utf8.ValidRune(v) {
			return utf8.AppendRune(buf, v), 2 + n
		}
	}
	return buf, 0
}
