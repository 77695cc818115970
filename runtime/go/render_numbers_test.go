package translate

import (
	"math"
	"reflect"
	"strconv"
	"testing"

	"golang.org/x/text/language"
	"golang.org/x/text/message"
)

// floatRecord is a FloatWithSymbols record of variable 1 with the flags minus and zero,
// a width and a precision (-1: none), and the fmt format of the same.
func floatRecord(minus, zero bool, width, prec int) (record, format string) {
	fb, format := typeFloatWithSymbols, "%"
	if minus {
		fb, format = fb|flagMinus, format+"-"
	}
	if zero {
		fb, format = fb|flagZero, format+"0"
	}
	r := []byte{recordIntroducer, 1, 0}
	if width >= 0 {
		fb, format = fb|flagWidth, format+strconv.Itoa(width)
		r = append(r, byte(width))
	}
	if prec >= 0 {
		fb, format = fb|flagPrecision, format+"."+strconv.Itoa(prec)
		r = append(r, byte(prec))
	}
	r[2] = fb
	return string(r), format + "f"
}

// inLanguage gives a hand-built language the number formats of tag, and each of its
// translations one variable.
func inLanguage(l *Language, tag string) *Language {
	for i := range l.catalog.dict.vars {
		l.catalog.dict.vars[i] = 1
	}
	l.file.tag = language.MustParse(tag)
	l.printer = message.NewPrinter(l.file.tag, message.Catalog(emptyCatalog))
	return l
}

func TestFloatWithSymbolsFormatsIntegersExactly(t *testing.T) {
	cases := []struct {
		tag         string
		minus, zero bool
		width, prec int
		value       any
		want        string
	}{
		{"en", false, false, -1, 2, uint64(math.MaxUint64), "18,446,744,073,709,551,615.00"},
		{"en", false, false, -1, 2, int64(math.MaxInt64), "9,223,372,036,854,775,807.00"},
		{"en", false, false, -1, 2, int64(math.MinInt64), "-9,223,372,036,854,775,808.00"},
		{"en", false, false, -1, 1, uint(1<<53 + 1), "9,007,199,254,740,993.0"},
		{"de", false, false, -1, 0, uint64(math.MaxUint64), "18.446.744.073.709.551.615"},
		{"de-CH", false, false, -1, 3, int64(-1<<62 - 1), "-4’611’686’018’427’387’905.000"},
		{"en", true, false, 35, 2, uint64(math.MaxUint64), "18,446,744,073,709,551,615.00      "},
		{"en", false, false, 33, 2, int64(math.MaxInt64), "     9,223,372,036,854,775,807.00"},
		{"en", false, true, 30, 2, int64(math.MaxInt64), "000,000,009,223,372,036,854,775,807.00"},
		{"en", false, true, 25, 0, int64(math.MinInt64 + 1), "-0,000,009,223,372,036,854,775,807"},
	}
	for _, tc := range cases {
		record, format := floatRecord(tc.minus, tc.zero, tc.width, tc.prec)
		if got := inLanguage(handBuilt(record), tc.tag).Text(0, tc.value); got != tc.want {
			t.Errorf("%s %s %T %v: got %q, want %q", tc.tag, format, tc.value, tc.value, got, tc.want)
		}
	}
}

// Integers a float64 holds exactly render as that float does, in every kind and with
// every precision, width and flag.
func TestFloatWithSymbolsIntegersAsFloats(t *testing.T) {
	var records, formats []string
	for _, prec := range []int{0, 1, 2, 3, 9} {
		for _, width := range []int{-1, 1, 6, 12, 30} {
			for _, flags := range []struct{ minus, zero bool }{{false, false}, {true, false}, {false, true}, {true, true}} {
				r, f := floatRecord(flags.minus, flags.zero, width, prec)
				records, formats = append(records, r), append(formats, f)
			}
		}
	}
	kinds := []reflect.Type{reflect.TypeOf(0), reflect.TypeOf(int8(0)), reflect.TypeOf(int16(0)), reflect.TypeOf(int32(0)),
		reflect.TypeOf(int64(0)), reflect.TypeOf(uint(0)), reflect.TypeOf(uint8(0)), reflect.TypeOf(uint16(0)),
		reflect.TypeOf(uint32(0)), reflect.TypeOf(uint64(0)), reflect.TypeOf(uintptr(0)), reflect.TypeOf(namedInt(0))}
	values := []int64{0, 1, 7, -1, -7, 12, 127, -128, 255, 999, 1000, -1000, 1234, 65535, 1234567, -1234567, 1<<31 - 1,
		1<<40 + 3, -(1 << 50), 1<<53 - 1}
	for _, tag := range []string{"en", "de", "fr", "de-CH", "hi", "ar", "bn", "fa", "ja"} {
		l := inLanguage(handBuilt(records...), tag)
		for _, kind := range kinds {
			for _, v := range values {
				arg := reflect.ValueOf(v).Convert(kind)
				unsigned := kind.Kind() >= reflect.Uint && kind.Kind() <= reflect.Uintptr
				if arg.Convert(reflect.TypeOf(v)).Int() != v || unsigned && v < 0 {
					continue // outside the kind's range
				}
				for i, format := range formats {
					want := l.printer.Sprintf(format, float64(v))
					if got := l.Text(TransIndex(i), arg.Interface()); got != want {
						t.Errorf("%s %s %s(%d): got %q, want %q", tag, format, kind, v, got, want)
					}
				}
			}
		}
	}
}
