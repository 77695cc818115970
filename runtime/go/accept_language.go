package translate

import (
	"strings"

	"golang.org/x/text/language"
)

// Bounds of what Match reads of its arguments, which often come straight from a request
// header (net/http accepts a megabyte of headers). Browsers send a few dozen bytes and a
// handful of tags; parsing is not linear in the length of a value, so only the start of a
// long one is read.
const (
	// maxPreferredBytes is how much of Match's arguments, together, is read: an entry of
	// an Accept-Language value that does not end within it, and everything after it, is
	// left out.
	maxPreferredBytes = 4096
	// maxPreferredTags is the number of language tags read of Match's arguments together;
	// further entries are left out.
	maxPreferredTags = 64
)

// preferredTags parses Match's arguments: each a BCP 47 tag, or else a whole
// Accept-Language value, whose tags come in the order of their weights. A value with an
// entry that cannot be parsed gives no tags.
func preferredTags(preferred []string) []language.Tag {
	var tags []language.Tag
	budget := maxPreferredBytes
	for _, p := range preferred {
		if budget <= 0 || len(tags) >= maxPreferredTags {
			break
		}
		p, budget = cutPreferred(p, budget, maxPreferredTags-len(tags))
		// A separator makes the whole value no tag: it is read as a list straight away.
		if !strings.ContainsAny(p, ",;") {
			if t, err := language.Parse(p); err == nil {
				tags = append(tags, t)
				continue
			}
		}
		if list, _, err := language.ParseAcceptLanguage(p); err == nil {
			tags = append(tags, list...)
		}
	}
	return tags
}

// cutPreferred returns what is read of the argument p with budget bytes and at most
// entries non-blank entries left to read, and the budget left after it (0 or less once p
// was cut). A cut falls before a comma, so that no entry is read in part.
func cutPreferred(p string, budget, entries int) (string, int) {
	left := budget - len(p) - 1 // one for the boundary between two arguments
	if len(p) > budget {
		cut := strings.LastIndexByte(p[:budget+1], ',')
		if cut < 0 {
			cut = 0
		}
		p, left = p[:cut], 0
	}
	seen := 0
	for start := 0; start <= len(p); {
		end := strings.IndexByte(p[start:], ',')
		if end < 0 {
			end = len(p)
		} else {
			end += start
		}
		if strings.TrimSpace(p[start:end]) != "" {
			if seen == entries {
				if start > 0 {
					start-- // the comma before the entry
				}
				return p[:start], 0
			}
			seen++
		}
		start = end + 1
	}
	return p, left
}
