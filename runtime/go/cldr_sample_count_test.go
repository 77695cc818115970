package translate

// CLDR writes its sample counts as decimals with an optional exponent of compact notation
// ("1.1c6"); the tests read them into operands with this, the runtime reads an
// application's decimal count with decimalCount.

// maxPluralDigits bounds a decimal's integer part, its fraction and its exponent (10^18 <
// 2^63), so every operand fits in 64 bits.
const (
	maxPluralDigits  = 18
	maxPluralInteger = 999_999_999_999_999_999
)

// operandsOfDecimal reads a decimal as CLDR writes its samples: an optional "-", digits,
// an optional "." and fraction digits, an optional "c" or "e" and an exponent ("1.1c6": i
// 1100000 and e 6). ok is false for any other text, and beyond 18 integer digits (leading
// zeros aside) or 18 fraction digits once the exponent has moved the point, or for an
// exponent above 18.
func operandsOfDecimal(s string) (o pluralOperands, ok bool) {
	at := 0
	if len(s) > 0 && s[0] == '-' {
		at = 1
	}
	integerEnd := skipDigits(s, at)
	if integerEnd == at {
		return pluralOperands{}, false
	}
	integer := s[at:integerEnd]
	at = integerEnd
	fraction := ""
	if at < len(s) && s[at] == '.' {
		end := skipDigits(s, at+1)
		if end == at+1 {
			return pluralOperands{}, false
		}
		fraction = s[at+1 : end]
		at = end
	}
	exponent := uint32(0)
	if at < len(s) && (s[at] == 'c' || s[at] == 'e') {
		end := skipDigits(s, at+1)
		if end == at+1 {
			return pluralOperands{}, false
		}
		for k := at + 1; k < end; k++ {
			exponent = exponent*10 + uint32(s[k]-'0')
			if exponent > maxPluralDigits {
				return pluralOperands{}, false
			}
		}
		at = end
	}
	if at != len(s) {
		return pluralOperands{}, false
	}

	// The exponent moves fraction digits (then zeros) into the integer part.
	o.e = exponent
	appendDigit := func(d byte) bool {
		if o.i > maxPluralInteger/10 {
			return false
		}
		o.i = o.i*10 + uint64(d-'0')
		return true
	}
	for k := 0; k < len(integer); k++ {
		if !appendDigit(integer[k]) {
			return pluralOperands{}, false
		}
	}
	moved := len(fraction)
	if int(exponent) < moved {
		moved = int(exponent)
	}
	for k := 0; k < int(exponent); k++ {
		d := byte('0')
		if k < moved {
			d = fraction[k]
		}
		if !appendDigit(d) {
			return pluralOperands{}, false
		}
	}
	fraction = fraction[moved:]
	if len(fraction) > maxPluralDigits {
		return pluralOperands{}, false
	}
	o.v = uint32(len(fraction))
	for k := 0; k < len(fraction); k++ {
		o.f = o.f*10 + uint64(fraction[k]-'0')
	}
	o.t, o.w = o.f, o.v
	for o.w > 0 && o.t%10 == 0 {
		o.t /= 10
		o.w--
	}
	return o, true
}

func skipDigits(s string, at int) int {
	for at < len(s) && s[at] >= '0' && s[at] <= '9' {
		at++
	}
	return at
}
