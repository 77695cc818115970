// Command notes prints the example project's translations in every language, rendered by
// zavrin's Go runtime from the compiled files in ../compiled, with the constants zavrin
// generated into ./const. Run it from this directory after compiling the example:
//
//	cd examples && ../build/zavrin && cd go && go run .
package main

import (
	"fmt"
	"os"
	"time"

	"zavrin.dev/translate"

	"zavrin.example/notes/const/Errors"
	"zavrin.example/notes/const/General"
)

func main() {
	catalog, err := translate.Load("../compiled", "en-US")
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	lastLogin := time.Date(2024, time.March, 5, 14, 7, 0, 0, time.UTC)

	for _, identifier := range catalog.Languages() {
		lang, _ := catalog.Language(identifier)
		heading := identifier + ": " + lang.Name()
		if fallback := lang.Fallback(); fallback != lang {
			heading += ", falls back to " + fallback.Identifier()
		}
		fmt.Printf("== %s ==\n", heading)

		show := func(label, text string) { fmt.Printf("  %-15s %s\n", label, text) }
		// {{*AppName}} embeds another translation; "Ada" is the declared variable Name.
		show("Welcome", lang.Text(General.Welcome, "Ada"))
		// The first plural rule that holds for the count: "=0", "=1", then "^".
		for _, count := range []int64{0, 1, 1234} {
			show(fmt.Sprintf("Cart (%d)", count), lang.Plural(General.ItemsInCart, count))
		}
		// {{.Amount|08.2}}: zero-padded to width 8 with 2 decimals.
		show("Total", lang.Text(General.Total, 42.5))
		// {{.When!%d.%m.%Y %H:%M}}: a strftime specifier.
		show("Last login", lang.Text(General.LastLogin, lastLogin))
		// Untranslated in de-AT: taken from de, its fallback.
		show("Not found", lang.Text(Errors.NotFound, "notes.txt"))
		// Untranslated in fr: taken from en-US, the default language.
		for _, seconds := range []int64{1, 30, 90} {
			show(fmt.Sprintf("Retry (%d)", seconds), lang.Plural(Errors.Retry, seconds))
		}
		fmt.Println()
	}

	// What a web server does with an Accept-Language header.
	header := "de-CH, fr;q=0.8, en;q=0.5"
	fmt.Printf("Accept-Language %q picks %s\n", header, catalog.Match(header).Name())
}
