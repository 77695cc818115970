package translate

import (
	"fmt"
	"testing"
	"time"
)

// Thousands of languages fall back to the first of a chain of thousands left out, which
// leads to ab: each left-out one is passed once, not once for every language behind it.
func TestPartialLinkingOfLongChains(t *testing.T) {
	const kept, leftOut = 10_000, 10_000
	c := &Catalog{languages: map[string]*Language{}}
	var langs []*Language
	var errs []*LoadError
	add := func(id, fallback string, failed bool) {
		c.identifiers = append(c.identifiers, id)
		l := &Language{catalog: c, file: &translationFile{identifier: id, fallbackName: fallback}}
		var err *LoadError
		if failed {
			err = &LoadError{Kind: DictionaryMismatch, File: id}
		}
		langs, errs = append(langs, l), append(errs, err)
	}
	add("aa", "", false) // the default language
	add("ab", "", false)
	for i := 0; i < kept; i++ {
		add(fmt.Sprintf("k%05d", i), "l00000", false)
	}
	for i := 0; i < leftOut; i++ {
		next := fmt.Sprintf("l%05d", i+1)
		if i == leftOut-1 {
			next = "ab"
		}
		add(fmt.Sprintf("l%05d", i), next, true)
	}
	file := func(id string) compiledFile { return compiledFile{name: id, shown: id} }
	start := time.Now()
	if err := c.linkPartial(langs, errs, "aa", file); err != nil {
		t.Fatal(err)
	}
	elapsed := time.Since(start)
	if len(c.identifiers) != kept+2 || len(c.leftOut) != leftOut || elapsed > 2*time.Second {
		t.Fatalf("%d kept, %d left out in %v", len(c.identifiers), len(c.leftOut), elapsed)
	}
	for _, id := range c.identifiers[2:] {
		if to := c.languages[id].fallback; to != c.languages["ab"] {
			t.Fatalf("%s falls back to %v", id, to)
		}
	}
}
