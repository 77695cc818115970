package translate

import (
	"strconv"
	"time"
)

// appendStrftime formats t by a strftime specifier. Month and weekday names are English.
// Conversions: %a %A %b %B %h %c %C %d %D %e %F %H %I %j %k %l %m %M %n %p %P %R %s %S
// %t %T %u %w %y %Y %z %Z and %%; any other conversion, and a lone % at the end, stays
// as written.
func appendStrftime(buf []byte, t time.Time, spec []byte) []byte {
	for i := 0; i < len(spec); i++ {
		ch := spec[i]
		if ch != '%' || i+1 == len(spec) {
			buf = append(buf, ch)
			continue
		}
		i++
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
