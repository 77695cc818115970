package translate

// Choosing a variant: whether a stored rule holds for the count of a call. Comparison keys
// compare the count with their number; category keys hold for the count's CLDR category
// in the language whose text is looked at.

// Plural-rule operators: the low three bits of a stored rule's op.
const (
	opAlways = iota
	opEqual
	opLess
	opLessEqual
	opGreater
	opGreaterEqual
)

// Codes of category keys ("one", "ordinal-few"): the low three bits 0 and the rest 1 for a
// cardinal and 2 for an ordinal category; i0 is the pluralCategory.
const (
	opCardinal = 8
	opOrdinal  = 16
)

// holds reports whether the stored comparison rule (op, i0) holds for an integer count.
// A category code holds for no count here (see call.holds).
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

// holdsWithoutCount reports whether a rule is taken by Text: "^", "other" and
// "ordinal-other" hold for every count.
func holdsWithoutCount(op, i0 byte) bool {
	return op == opAlways || (op == opCardinal || op == opOrdinal) && i0 == byte(categoryOther)
}

// chooseWithoutCount is the index of the first of rules that Text takes (see
// holdsWithoutCount); -1 when none is. Small enough to be inlined in the lookup.
func chooseWithoutCount(rules []rule) int {
	for k, rl := range rules {
		if holdsWithoutCount(rl.op, rl.i0) {
			return k
		}
	}
	return -1
}

// choose is the index of the first of rules, of language l's text, that holds for the
// call's count; -1 when none does.
func (c *call) choose(l *Language, rules []rule) int {
	if c.dec != nil {
		for k, rl := range rules {
			if c.holds(l, rl.op, rl.i0) {
				return k
			}
		}
		return -1
	}
	for k, rl := range rules {
		if rl.op&7 == 0 && rl.op != opAlways {
			if c.categoryHolds(l, rl.op, rl.i0) {
				return k
			}
		} else if holds(rl.op, rl.i0, c.count) {
			return k
		}
	}
	return -1
}

// holds reports whether the stored rule (op, i0) of language l's text holds for the call's
// count.
func (c *call) holds(l *Language, op, i0 byte) bool {
	if op&7 == 0 && op != opAlways {
		return c.categoryHolds(l, op, i0)
	}
	if c.dec != nil {
		return c.dec.holds(op, i0)
	}
	return holds(op, i0, c.count)
}

// categoryHolds: a category key holds when the count falls in its category by the rules
// of l. "other" holds always; a category l lacks never holds, and for a language without
// CLDR rules only "other" holds. Any other code with the low bits 0 holds for no count.
func (c *call) categoryHolds(l *Language, op, i0 byte) bool {
	ordinal := false
	switch op {
	case opCardinal:
	case opOrdinal:
		ordinal = true
	default:
		return false
	}
	switch {
	case i0 == byte(categoryOther):
		return true
	case i0 > byte(categoryOther):
		return false
	}
	return c.categoryIn(l, ordinal) == pluralCategory(i0)
}

// categoryMemo is the count's categories in one language, worked out when first needed.
type categoryMemo struct {
	known uint8 // 1: cardinal is known; 2: ordinal is
	cats  [2]pluralCategory
}

// categoryIn is the count's category by l's cardinal or ordinal rules, worked out once per
// kind while the call looks at texts of l: the call remembers the language last looked at,
// most often the one asked, and works a category out again after a text of another.
func (c *call) categoryIn(l *Language, ordinal bool) pluralCategory {
	kind, bit := 0, uint8(1)
	if ordinal {
		kind, bit = 1, 2
	}
	if c.memoLang != l {
		c.memoLang, c.memo = l, categoryMemo{}
	}
	if c.memo.known&bit == 0 {
		c.memo.cats[kind] = l.categoryOf(c.operands(), ordinal)
		c.memo.known |= bit
	}
	return c.memo.cats[kind]
}

// operands are the CLDR operands of the call's count.
func (c *call) operands() pluralOperands {
	if c.dec != nil {
		return c.dec.operands
	}
	return operandsOfInt(c.count)
}

// categoryOf is the category of a count by the language's rules; other when CLDR has no
// rules of that kind for the language.
func (l *Language) categoryOf(o pluralOperands, ordinal bool) pluralCategory {
	switch {
	case ordinal && l.hasOrdinal:
		return l.ordinal.category(o)
	case !ordinal && l.hasCardinal:
		return l.cardinal.category(o)
	}
	return categoryOther
}
