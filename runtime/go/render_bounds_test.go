package translate

import (
	"strings"
	"testing"
)

// embedRecord is the record that embeds translation id.
func embedRecord(id byte) string {
	return string([]byte{recordIntroducer, 0, typeStaticTranslation, id, 0, 0, 0})
}

// countRecord is the record that renders the count with the language's grouping.
var countRecord = string([]byte{recordIntroducer, 0, typeIntegerWithSymbols})

func TestEmbeddedOutputStaysWithinTheBound(t *testing.T) {
	const mib = 1 << 20
	text := strings.Repeat("x", mib)
	cases := []struct {
		name  string
		texts []string
		end   string // how the output ends
	}{
		// Each of 128 levels adds a mebibyte after the level below it is rendered.
		{"text after the embedding", []string{embedRecord(0) + text}, text[:100]},
		// The text asked for goes on after the bound, its further embeddings refused.
		{"asked text goes on", []string{"<" + embedRecord(1) + ">" + embedRecord(1) + countRecord, embedRecord(1) + text},
			">" + embedLimit + "3"},
	}
	for _, tc := range cases {
		got := handBuilt(tc.texts...).Plural(0, 3)
		// The bound, the embedded text that crossed it and the text asked for.
		if len(got) > maxEmbeddedOutput+2*mib+100 || !strings.Contains(got, embedLimit) || !strings.HasSuffix(got, tc.end) {
			t.Errorf("%s: %d bytes (bound %d), ends %q", tc.name, len(got), maxEmbeddedOutput, tail(got))
		}
	}
}

// chainBuilt makes a catalog of n languages, each falling back to the one before it and
// the first the default one, and returns the last. Translation 0, which only the last
// language has, is top; translation 1 has in every language but the default one 255 rules
// "=1" with the text "n", and in the default one the text "y" for every count.
func chainBuilt(n int, top string) *Language {
	d := &dictionary{ids: make([]string, 2), vars: make([]uint8, 2)}
	c := &Catalog{dict: d}
	var prev *Language
	for i := 0; i < n; i++ {
		f := &translationFile{identifier: "en"}
		add := func(text string, op, i0 byte) {
			f.rules = append(f.rules, rule{start: uint32(len(f.data)), op: op, i0: i0})
			f.data = append(f.data, text...)
		}
		f.translations = append(f.translations, 0)
		if i == n-1 {
			add(top, opAlways, 0)
		}
		f.translations = append(f.translations, uint32(len(f.rules)))
		if i == 0 {
			add("y", opAlways, 0)
		} else {
			for r := 0; r < 255; r++ {
				add("n", opEqual, 1)
			}
		}
		f.translations = append(f.translations, uint32(len(f.rules)))
		f.rules = append(f.rules, rule{start: uint32(len(f.data))})
		l := newLanguage(c, f)
		if l.fallback = prev; prev == nil {
			l.fallback, c.def = l, l
		}
		prev = l
	}
	return prev
}

func TestWorkOfOneCallIsBounded(t *testing.T) {
	cases := []struct {
		name string
		lang *Language
		unit string // the byte each embedding renders, as often as it renders
	}{
		// Every embedding walks 999 languages of 255 rules before the default one has it.
		{"long fallback chain", chainBuilt(1000, strings.Repeat(embedRecord(1), maxEmbeddings)), "y"},
		// Every embedding renders 100,000 counts, 0 each.
		{"many records", handBuilt(strings.Repeat(embedRecord(1), maxEmbeddings), strings.Repeat(countRecord, 100_000)), "0"},
	}
	for _, tc := range cases {
		got := tc.lang.Plural(0, 0)
		rendered := strings.TrimSuffix(got, stepLimit)
		if rendered == got || strings.Trim(rendered, tc.unit) != "" || len(rendered) > maxRenderSteps {
			t.Errorf("%s: %d bytes, ends %q", tc.name, len(got), tail(got))
		}
	}
}

// tail is the end of a long output, for a message.
func tail(s string) string {
	if len(s) > 20 {
		return "…" + s[len(s)-20:]
	}
	return s
}
