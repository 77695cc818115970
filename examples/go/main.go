// Command notes prints the example project's translations in every language, rendered by
// zavrin's Go runtime from the compiled files in ../compiled, with the constants zavrin
// generated into ./const. Run it from this directory after compiling the example:
//
//	cd examples && ../build/zavrin && cd go && go run .
//
// With -watch it then keeps running and prints every language's welcome line again each
// time the compiled files change, as they do while `zavrin -w` runs in examples/ (stop it
// with Ctrl-C).
package main

import (
	"flag"
	"fmt"
	"os"
	"os/signal"
	"time"

	"zavrin.dev/translate"

	"zavrin.example/notes/const/Errors"
	"zavrin.example/notes/const/General"
)

func main() {
	watch := flag.Bool("watch", false, "keep running and render again whenever the compiled files change")
	flag.Parse()
	if *watch {
		watchCatalog()
		return
	}
	catalog, err := translate.Load("../compiled", "en-US")
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	printCatalog(catalog)
}

func printCatalog(catalog *translate.Catalog) {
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

// watchCatalog prints the catalog, then a line for every language after each reload, until
// interrupted. A language whose file is broken is left out and named; the others go on.
func watchCatalog() {
	reloader, err := translate.Watch("../compiled", "en-US", translate.WatchOptions{
		Interval: 200 * time.Millisecond,
		Load:     translate.Options{Partial: true},
		OnReload: printWelcomes,
		OnError:  func(err error) { fmt.Fprintln(os.Stderr, "not reloaded:", err) },
	})
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	defer reloader.Close()
	printCatalog(reloader.Catalog())
	fmt.Println("\nWatching ../compiled; save a file in ../translations while `zavrin -w` runs in ..")

	interrupted := make(chan os.Signal, 1)
	signal.Notify(interrupted, os.Interrupt)
	<-interrupted
}

// printWelcomes runs on the reloader's goroutine, once for each new catalog.
func printWelcomes(catalog *translate.Catalog) {
	fmt.Printf("== reloaded at %s ==\n", time.Now().Format("15:04:05"))
	for _, identifier := range catalog.Languages() {
		lang, _ := catalog.Language(identifier)
		fmt.Printf("  %-6s %s\n", identifier, lang.Text(General.Welcome, "Ada"))
	}
	for _, e := range catalog.LeftOut() {
		fmt.Println("  left out:", e)
	}
}
