#include "vantrel/cli/compare_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dataaccess/connect_string_mask.h"
#include "dataaccess/data_objects.h"
#include "vantrel/cli/check_command.h"
#include "vantrel/cli/migrate_command.h"
#include "vantrel/cli/progress_line.h"
#include "vantrel/cli/report_options.h"
#include "vantrel/cli/snapshot_command.h"
#include "vantrel/cli/source_argument.h"
#include "vantrel/cli/sources_command.h"
#include "vantrel/cli/standard_output.h"
#include "vantrel/core/comparison_run.h"
#include "vantrel/core/data_source_store.h"
#include "vantrel/core/html_report.h"
#include "vantrel/core/json_report.h"
#include "vantrel/core/program_identity.h"
#include "vantrel/core/visible_text.h"

namespace vantrel::cli {
namespace {

constexpr char kDescription[] =
    "Compares the structure of two databases and prints every difference: tables and fields\n"
    "that exist on one side only, fields whose definitions differ, and tables whose number of\n"
    "fields differs. Nothing is ever written to either database.";

constexpr char kCompareFooter[] =
    "PRIMARY and SECONDARY are each the display name of a stored data source (see\n"
    "'vantrel-cli sources'), or else a database as below. A stored name wins over a file\n"
    "path of the same spelling; write ./NAME or sqlite:NAME to mean the file.\n"
    "\n"
    "Databases (every one is opened read-only):\n"
    "  An SQLite file: its path, or sqlite:PATH.\n"
    "  A snapshot taken by 'vantrel-cli snapshot': its path, or snapshot:PATH.\n"
    "  PostgreSQL: a URI, postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE[?PARAM=VALUE&...],\n"
    "    or libpq keywords, 'host=HOST port=PORT dbname=DATABASE user=USER'. Passwords may\n"
    "    come from ~/.pgpass; PGHOST, PGUSER and the other libpq variables apply.\n"
    "  MySQL or MariaDB: mysql://USER[:PASSWORD]@HOST[:PORT]/DATABASE (or mariadb://), with\n"
    "    optional ?socket=PATH, option-file=PATH, option-group=NAME, connect-timeout=SECONDS.\n"
    "    What is left out comes from the [client] group of ~/.my.cnf.\n"
    "  ODBC: ODBC;DSN=NAME;UID=USER;PWD=PASSWORD, or any ODBC connection string\n"
    "    (DSN=..., DRIVER={...};SERVER=...;DATABASE=...), through unixODBC.\n"
    "  A server that does not answer fails after 5 seconds. Passwords are never printed.\n"
    "  When a PostgreSQL or MySQL server wants a password that nothing supplied and standard\n"
    "  input is a terminal, it is asked for there (three tries); otherwise opening fails.\n"
    "\n"
    "What is compared (--objects LIST, names separated by commas):\n"
    "  fields        the fields of every table found on both sides (the default)\n"
    "  keys          primary keys\n"
    "  indexes       indexes and unique constraints\n"
    "  foreign-keys  foreign keys\n"
    "  checks        check constraints\n"
    "  defaults      each field's default value\n"
    "  collations    each field's collation, and the databases' default collations\n"
    "  generated     a generated field's expression and storage\n"
    "  views         a view's query (within one engine)\n"
    "  triggers      triggers, matched by name\n"
    "  sequences     sequences (PostgreSQL and MariaDB)\n"
    "  all           all of these\n"
    "  Tables that exist on one side only are always reported. Keys, indexes and foreign keys\n"
    "  are matched by what they are (their columns, or expressions, in order; the referenced\n"
    "  table and columns), never by name: a paragraph shows the name to help find the object,\n"
    "  and --compare-names also reports objects that differ in name only. Spellings that mean\n"
    "  the same are not differences: RESTRICT and NO ACTION (not deferrable), a UNIQUE\n"
    "  constraint and a unique index, the index an engine makes for a key, quoting, case,\n"
    "  parentheses and casts of literals in a check. When a database cannot tell a kind that\n"
    "  was asked for (an ODBC source has no check constraints, an old snapshot no indexes),\n"
    "  the report ends with a paragraph saying so; it does not change the exit status.\n"
    "  Defaults, collations, views and triggers compare by meaning too: (0), '0'::integer\n"
    "  and 0; now() and CURRENT_TIMESTAMP; a case-blind collation by what it does, across\n"
    "  engines. Every rule is stated with its reason in Vantrel's source code\n"
    "  (dataaccess/object_rules.h and column_rules.h), not installed with the program.\n"
    "  --explain follows each paragraph with one indented line saying what moving the\n"
    "  secondary's data to the primary's definition risks (\"narrower: ...\", \"safe: ...\").\n"
    "  --details follows each paragraph with one indented line per property that differs:\n"
    "  its value on the primary, then on the secondary (\"Size: 50 | 40\").\n"
    "\n"
    "Leaving things out (each option may be given more than once):\n"
    "  --include GLOB    compare only the tables whose name matches a GLOB; the report keeps\n"
    "                    its order and wording, without the paragraphs of the other tables\n"
    "  --exclude GLOB    compare every table but those whose name matches a GLOB\n"
    "  --ignore PROPERTY never report PROPERTY as differing: allow-zero-length, attributes,\n"
    "                    ordinal-position, required, size or data-type of a field; columns of\n"
    "                    a primary key; unique, sort-order or where of an index; on-delete,\n"
    "                    on-update, deferrable or match of a foreign key; default,\n"
    "                    collation, generated, storage; definition, timing, events, level,\n"
    "                    when of a trigger; increment, bounds, start, cycle, owned-by of a\n"
    "                    sequence; method or included (INCLUDE columns) of an index;\n"
    "                    persistence of a table. Something that\n"
    "                    differs only in ignored properties gets no paragraph; in the others\n"
    "                    the ignored names are left out of the [list]. 'ordinal-position'\n"
    "                    compares tables whose columns were added in another order.\n"
    "  Table names are matched as the report shows them (schema.table outside the default\n"
    "  schema), letter case counting; '*' also matches '.'. A table found on the other side\n"
    "  under another letter case matches when either of its names does. A GLOB that matches\n"
    "  no table of either database is an error, so that a misspelt name fails a check instead\n"
    "  of passing it. A GLOB matches whole names; bytes of a name that are not UTF-8 are\n"
    "  matched by the same bytes in the GLOB.\n"
    "  --quiet           print no report; only the exit status says whether there were\n"
    "                    differences\n"
    "\n"
    "--format json prints one JSON document instead of the report: \"differences\" holds one\n"
    "object per paragraph, in the report's order, with its \"kind\" (table-missing,\n"
    "field-missing, field-properties, field-count, object-missing, object-properties,\n"
    "database-properties, sequence-missing, sequence-properties, database-object-missing,\n"
    "database-object-properties), the \"side\" whose walk found it, the \"table\",\n"
    "\"other_table\" and \"field\" names, for an object its \"object_kind\" (primary-key,\n"
    "index, exclusion-constraint, foreign-key, check, view, trigger, rule, persistence,\n"
    "sequence, collation), \"name\"\n"
    "and \"definition\" on each side, for differing properties each property's \"primary\"\n"
    "and \"secondary\" value, and with --explain its \"risk\"; \"summary\" counts them by\n"
    "kind; \"not_compared\" lists what a side could not tell, or what was not compared across\n"
    "engines (\"reason\": \"across-engines\").\n"
    "\n"
    "--format html prints one self-contained page instead: the differences grouped by table,\n"
    "each once, with the primary's and the secondary's values side by side, each one's risk\n"
    "(the line --explain prints, marked where data is lost or rows are refused), what was not\n"
    "compared, and a filter by kind and a search box that work without a server.\n"
    "\n"
    "Exit status:\n"
    "  0  no differences (the report is empty)\n"
    "  1  differences found\n"
    "  2  error: a database could not be opened, the command line is wrong, or a GLOB matched\n"
    "     no table\n"
    "\n"
    "When standard error is a terminal, the table and field being compared are shown there.";

struct CompareOptions : ReportOptions {
  std::string primary;
  std::string secondary;
  std::string name1;
  std::string name2;
  bool crlf = false;
  bool quiet = false;
};

void PrintReport(const QString& report, bool crlf) {
  QString text = report;
  if (!crlf) text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QByteArray bytes = text.toUtf8();
  WriteStandardOutput(bytes);
  FlushStandardOutput();
}

int RunCompare(const CompareOptions& options) {
  std::unique_ptr<TextResultsView> view;
  if (isatty(STDERR_FILENO) && !options.quiet) {
    view = std::make_unique<ProgressLineView>(stderr);
  } else {
    view = std::make_unique<TextResultsView>();
  }
  JsonReport json;
  DifferenceCollector collected;
  WalkOptions walk = WalkOptionsOf(options);
  if (options.format == "json") walk.observer = &json;
  if (options.format == "html") walk.observer = &collected;
  QString primary_name;
  QString secondary_name;
  const auto lookup = [](const std::string& argument, const std::string& name, QString* shown) {
    DataSource source = SourceFromArgument(argument, name);
    *shown = source.display_name;
    return source;
  };
  ComparisonOutcome outcome;
  try {
    outcome = RunComparison(
        [&] { return lookup(options.primary, options.name1, &primary_name); },
        [&] { return lookup(options.secondary, options.name2, &secondary_name); }, *view, {}, walk);
  } catch (const SideError& error) {
    view.reset();  // erases the progress line before the message
    const bool is_primary = error.side() == Side::kPrimary;
    const QString which = is_primary ? QStringLiteral("primary") : QStringLiteral("secondary");
    const QString argument = VisibleText(dataaccess::MaskPasswords(dataaccess::NameFromBytes(
        QByteArrayView(is_primary ? options.primary : options.secondary))));
    std::fprintf(stderr, "vantrel-cli: cannot open the %s database '%s': %s (error %d)\n",
                 which.toUtf8().constData(), argument.toUtf8().constData(),
                 VisibleText(error.description()).toUtf8().constData(), error.number());
    return kFailed;
  } catch (const UnmatchedPatternsError& error) {
    view.reset();
    QStringList patterns;
    for (const QString& glob : error.include())
      patterns.append("--include '" + VisibleText(glob) + "'");
    for (const QString& glob : error.exclude())
      patterns.append("--exclude '" + VisibleText(glob) + "'");
    std::fprintf(stderr, "vantrel-cli: %s did not match any table in either database\n",
                 patterns.join(QStringLiteral(", ")).toUtf8().constData());
    return kFailed;
  }
  const QString report = view->Text();
  view.reset();
  if (options.quiet) {
  } else if (options.format == "json") {
    const QByteArray document = json.Document(primary_name, secondary_name, outcome);
    WriteStandardOutput(document);
    FlushStandardOutput();
  } else if (options.format == "html") {
    HtmlComparison page;
    page.primary_name = primary_name;
    page.secondary_name = secondary_name;
    page.groups = GroupDifferences(collected.found, primary_name, secondary_name);
    page.not_compared = outcome.not_compared;
    WriteStandardOutput(HtmlReport(page));
    FlushStandardOutput();
  } else {
    PrintReport(report, options.crlf);
  }
  return outcome.differences == 0 ? kNoDifferences : kDifferencesFound;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App app(kDescription, "vantrel-cli");
  app.set_version_flag("--version", VersionText().toStdString());
  app.require_subcommand(1);
  std::function<int()> run;
  AddSourcesCommand(app, &run);
  AddSnapshotCommand(app, &run);
  AddCheckCommand(app, &run);
  AddMigrateCommand(app, &run);
  CompareOptions options;
  CLI::App* compare = app.add_subcommand("compare", "Compare two databases and print the report");
  compare->footer(kCompareFooter);
  compare->add_option("--name1", options.name1,
                      "Name the report gives the primary database (default: PRIMARY as typed)");
  compare->add_option("--name2", options.name2,
                      "Name the report gives the secondary database (default: SECONDARY as typed)");
  compare->add_flag("--crlf", options.crlf,
                    "End lines with CR LF, exactly as the results box holds the report");
  AddReportOptions(*compare, options);
  compare->add_flag("--quiet,-q", options.quiet, "Print no report, only set the exit status");
  compare->add_option("PRIMARY", options.primary, "The primary data source or database")
      ->required();
  compare->add_option("SECONDARY", options.secondary, "The secondary data source or database")
      ->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? kNoDifferences : kFailed;
  }
  return run ? run() : RunCompare(options);
}

}  // namespace vantrel::cli
