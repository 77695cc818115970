package translate

import (
	"math/rand"
	"strings"
	"testing"

	"golang.org/x/text/language"
)

// matchCatalog makes a catalog of the languages ids, the first the default one, that holds
// only what Match needs, with the matcher built as Load builds it.
func matchCatalog(ids ...string) *Catalog {
	c := &Catalog{languages: map[string]*Language{}}
	for _, id := range ids {
		l := &Language{catalog: c, file: &translationFile{identifier: id, tag: language.MustParse(id)}}
		c.languages[id] = l
		c.identifiers = append(c.identifiers, id)
	}
	c.def = c.languages[ids[0]]
	tags := []language.Tag{c.def.file.tag}
	c.matched = []*Language{c.def}
	for _, id := range ids[1:] {
		tags = append(tags, c.languages[id].file.tag)
		c.matched = append(c.matched, c.languages[id])
	}
	c.matcher = language.NewMatcher(tags)
	return c
}

// referenceMatch is how Match chose before it bounded its reading: each element parsed
// whole as one tag, else as an Accept-Language value. Its parsing time grows with the
// square of an element's length.
func referenceMatch(c *Catalog, preferred ...string) *Language {
	var tags []language.Tag
	for _, p := range preferred {
		if t, err := language.Parse(p); err == nil {
			tags = append(tags, t)
		} else if list, _, err := language.ParseAcceptLanguage(p); err == nil {
			tags = append(tags, list...)
		}
	}
	if len(tags) == 0 {
		return c.def
	}
	_, index, confidence := c.matcher.Match(tags...)
	if confidence == language.No || index < 0 || index >= len(c.matched) {
		return c.def
	}
	return c.matched[index]
}

// Headers as browsers and other clients send them, and malformed ones.
var acceptLanguageHeaders = [][]string{
	// Browsers in many locales.
	{"en-US,en;q=0.9"},
	{"en-GB,en;q=0.9"},
	{"en-GB,en-US;q=0.9,en;q=0.8"},
	{"de-DE,de;q=0.9,en-US;q=0.8,en;q=0.7"},
	{"de-AT,de;q=0.9,en;q=0.8"},
	{"de-CH,de;q=0.9,fr-CH;q=0.8,fr;q=0.7,it;q=0.6,en;q=0.5"},
	{"fr,fr-FR;q=0.8,en-US;q=0.5,en;q=0.3"},
	{"fr-CA,fr;q=0.9,en-CA;q=0.8,en;q=0.7"},
	{"fr-CH, fr;q=0.9, en;q=0.8, de;q=0.7, *;q=0.5"},
	{"nl-BE,nl;q=0.9,fr-BE;q=0.8,fr;q=0.7"},
	{"it-IT,it;q=0.9,en-US;q=0.8,en;q=0.7"},
	{"es-ES,es;q=0.9,ca;q=0.8"},
	{"es-419,es;q=0.9"},
	{"es-MX,es-419;q=0.9,es;q=0.8,en;q=0.7"},
	{"pt-BR,pt;q=0.9,en-US;q=0.8,en;q=0.7"},
	{"pt-PT,pt;q=0.9"},
	{"ja-JP,ja;q=0.9"},
	{"ja,en-US;q=0.9,en;q=0.8"},
	{"zh-CN,zh;q=0.9,en;q=0.8"},
	{"zh-TW,zh;q=0.9,en-US;q=0.8,en;q=0.7"},
	{"zh-HK,zh-TW;q=0.9,zh;q=0.8,en;q=0.7"},
	{"ko-KR,ko;q=0.9,en-US;q=0.8,en;q=0.7"},
	{"ru-RU,ru;q=0.9,en-US;q=0.8,en;q=0.7"},
	{"uk-UA,uk;q=0.9,ru;q=0.8,en-US;q=0.7,en;q=0.6"},
	{"pl-PL,pl;q=0.9,en-US;q=0.8,en;q=0.7"},
	{"sv-SE,sv;q=0.9,en-US;q=0.8,en;q=0.7"},
	{"nb-NO,nb;q=0.9,no;q=0.8,nn;q=0.7,en-US;q=0.6,en;q=0.5"},
	{"ar-SA,ar;q=0.9,en;q=0.8"},
	{"he-IL,he;q=0.9,en-US;q=0.8,en;q=0.7"},
	{"tr-TR,tr;q=0.9,en-US;q=0.8,en;q=0.7"},
	{"hi-IN,hi;q=0.9,en-IN;q=0.8,en;q=0.7"},
	{"sr-Latn-RS,sr;q=0.9,en;q=0.8"},
	{"sr-Cyrl-RS"},
	{"zh-Hant-TW"},
	{"zh-Hans"},
	{"de-DE-1996"},
	{"en-US-u-ca-gregory"},
	{"ja-JP-u-ca-japanese,ja;q=0.9"},
	// Weights: zero, equal (order kept), many decimals, spaces around the parts.
	{"en;q=0"},
	{"fr;q=0, de"},
	{"de;q=0.5, fr;q=0.5"},
	{"fr;q=0.5, de;q=0.5"},
	{"ja;q=0.8,fr;q=0.8,de;q=0.9"},
	{"fr;q=0.123,de;q=0.1234"},
	{"fr;q=0.0001,de;q=0.00001"},
	{"fr;q=1.000,de"},
	{"fr ;q= 0.5, de; q=0.4"},
	{"  de-AT  ,  fr ; q=0.7 "},
	// Wildcards.
	{"*"},
	{"*;q=0.5, fr"},
	{"en-US, *;q=0.1"},
	{"ja, *"},
	// Duplicates.
	{"fr,fr,fr;q=0.5,de"},
	{"de-AT, de-AT"},
	{"ja,ja;q=0.9,ja;q=0.8"},
	// Empty and blank values and entries.
	{""},
	{" "},
	{","},
	{",,fr,,"},
	{" , de , "},
	// Forms the parser accepts besides tags.
	{"FR-ca"},
	{"de_AT"},
	{"english"},
	{"deutsch"},
	{"french, de"},
	{"i-klingon"},
	{"en-GB-oed"},
	{"sgn-BE-FR"},
	{"x-private"},
	// Malformed: a value with one bad entry gives nothing.
	{"French"},
	{"fr;q=abc"},
	{"fr;q="},
	{"fr;x=1"},
	{"fr;Q=0.5"},
	{"fr;q=1.5"},
	{"de-, fr"},
	{"de--AT"},
	{"not a tag!"},
	{"de-AT;q=0.9;level=1"},
	{"en-US,en;q=0.9,x-pig-latin"},
	{"123"},
	{"qq"},
	{"zz-ZZ"},
	{"tlh"},
	{"de-AT; q=0.9, fr-FR;q=0.8, ja-JP;q=0.7, xx-!!;q=0.1"},
	{"\xff\xfe"},
	// Several arguments.
	{"fr-CA", "de"},
	{"de;q=0.1, fr", "ja"},
	{"", "fr"},
	{"garbage!!", "de-AT"},
	{"ja", "zh", "de-CH"},
	{},
}

func TestMatchPicksAsTheWholeValueParse(t *testing.T) {
	catalogs := map[string]*Catalog{
		"fixture": fixture(t),
		"many": matchCatalog("en", "ar", "de", "de-AT", "de-CH", "es", "es-419", "fr", "fr-CA", "he", "ja", "ko", "nb",
			"nl", "pt", "pt-BR", "ru", "sr", "uk", "zh", "zh-TW"),
		"german default": matchCatalog("de", "en", "fr", "ja"),
	}
	// Values put together at random: entries of tags and weights, now and then a piece
	// that is none.
	tags := []string{"en", "en-US", "EN-gb", "de", "de-AT", "de_CH", "fr", "fr-CA", "ja", "zh-Hant-TW", "pt-BR", "es-419",
		"sr-Latn", "ko", "*", "english", "i-klingon", "x-pig", "zz", "de-AT-1996"}
	weights := []string{"", "", ";q=0", ";q=0.1", ";q=0.5", ";q=0.5", "; q=0.9", ";q=1", ";q=1.0", ";q=0.123"}
	separators := []string{",", ",", ", ", " , ", ",,"}
	junk := []string{"-", "_", ";", "q=", ".", " ", "\t", "!", ";q=x", "é"}
	random := rand.New(rand.NewSource(1))
	headers := acceptLanguageHeaders
	for i := 0; i < 5000; i++ {
		var b strings.Builder
		for n := random.Intn(8); n >= 0; n-- {
			b.WriteString(tags[random.Intn(len(tags))])
			b.WriteString(weights[random.Intn(len(weights))])
			if random.Intn(20) == 0 {
				b.WriteString(junk[random.Intn(len(junk))])
			}
			if n > 0 {
				b.WriteString(separators[random.Intn(len(separators))])
			}
		}
		headers = append(headers, []string{b.String()})
	}
	for name, c := range catalogs {
		for _, preferred := range headers {
			want := referenceMatch(c, preferred...).Identifier()
			if got := c.Match(preferred...).Identifier(); got != want {
				t.Errorf("%s: Match(%q) = %s, want %s", name, preferred, got, want)
			}
		}
	}
}

func TestMatchReadsBoundedStart(t *testing.T) {
	c := fixture(t)
	lowJa := "ja;q=0.1,"
	cases := []struct {
		name      string
		preferred []string
		want      string
	}{
		// A preferred fr after a megabyte of tags without a match is not read.
		{"megabyte header", []string{strings.Repeat(lowJa, 1<<20/len(lowJa)) + "fr"}, "en"},
		{"megabyte of one entry", []string{strings.Repeat("a ", 1<<19) + ",fr"}, "en"},
		{"tag beyond the tag bound", []string{strings.Repeat(lowJa, maxPreferredTags) + "fr"}, "en"},
		{"tag within the tag bound", []string{strings.Repeat(lowJa, maxPreferredTags-1) + "fr"}, "fr"},
		{"blank entries are not counted", []string{strings.Repeat(" ,", 100) + strings.Repeat(lowJa, maxPreferredTags-1) + "fr"}, "fr"},
		{"tag beyond the byte bound", []string{"ja;q=0.1" + strings.Repeat(" ", maxPreferredBytes) + ",fr"}, "en"},
		{"tag ending at the byte bound", []string{"ja;q=0.1," + strings.Repeat(" ", maxPreferredBytes-11) + "fr"}, "fr"},
		// The entry cut by the bound is left out, not read in part as "fr".
		{"entry across the byte bound", []string{"de;q=0.5," + strings.Repeat(" ", maxPreferredBytes-11) + "fr-CA;q=0.9"}, "de"},
		{"single tag across the byte bound", []string{strings.Repeat("x", maxPreferredBytes) + "fr"}, "en"},
		// The bounds hold for the arguments together.
		{"arguments beyond the byte bound", []string{strings.Repeat(" ", maxPreferredBytes), "fr"}, "en"},
		{"arguments beyond the tag bound", append(strings.Split(strings.Repeat("ja ", maxPreferredTags), " "), "fr"), "en"},
		{"arguments within the tag bound", append(strings.Fields(strings.Repeat("ja ", maxPreferredTags-1)), "fr"), "fr"},
	}
	for _, tc := range cases {
		if got := c.Match(tc.preferred...).Identifier(); got != tc.want {
			t.Errorf("%s: got %s, want %s", tc.name, got, tc.want)
		}
	}
}
