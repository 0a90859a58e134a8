# SPDX-License-Identifier: GPL-3.0-or-later
# Random data with between-subject groups of different sizes, one case per kind of design with a
# between factor, and R's analysis of each: the fixtures tests/data/results/unequal_*.vrz and the
# reference values of tests/app/UnequalReportTest.cpp. Run from the top of the source tree:
#     Rscript tests/app/UnequalReference.R > /tmp/unequal-reference.txt
# (R 4.2, afex 1.2-1, car 3.1-1). For each case:
#     a <- afex::aov_ez("id", "y", long, between = ..., within = ..., type = 3,
#                       anova_table = list(es = c("pes", "ges"), correction = "none"))
#   F, df, p, ges and pes from a$anova_table; the sums of squares from the same fit through car:
#     car::Anova(lm(y ~ A * B ..., contrasts = contr.sum), type = 3)      (between only; a$Anova)
#     summary(a$Anova, multivariate = FALSE)                          (with a within factor)
#   the latter also gives Mauchly's W and p, the Greenhouse-Geisser and Huynh-Feldt epsilons and
#   their p values (car prints the Huynh-Feldt epsilon unbounded; its p value uses min(1, eps)).
# Values are written with two decimals and read back, so that R analyses exactly the numbers the
# files hold. A group's subjects are the top rows of its columns; the rows below stay empty.
suppressMessages({library(afex); library(car)})
options(contrasts = c("contr.sum", "contr.poly"))
set.seed(27)

cases <- list(
  list(name = "unequal_b1", between = c(A = 4), within = integer(0), sizes = c(2, 9, 5, 30)),
  list(name = "unequal_b2", between = c(A = 2, B = 3), within = integer(0),
       sizes = c(2, 5, 3, 9, 4, 6)),
  list(name = "unequal_b3", between = c(A = 2, B = 2, C = 3), within = integer(0),
       sizes = c(2, 4, 3, 9, 5, 2, 6, 3, 7, 4, 2, 8)),
  list(name = "unequal_w1b1", between = c(A = 3), within = c(B = 4), sizes = c(2, 9, 5)),
  list(name = "unequal_w2b1", between = c(A = 3), within = c(B = 3, C = 3), sizes = c(2, 9, 4)),
  list(name = "unequal_w1b2", between = c(A = 2, B = 2), within = c(C = 3), sizes = c(2, 9, 3, 6))
)

fmt <- function(x) sprintf("%.17g", x)
# Factor grid with the first factor slowest, as the columns of the sheet.
grid_of <- function(levels) {
  g <- expand.grid(rev(lapply(levels, function(l) seq_len(l))))
  g <- g[, rev(seq_along(levels)), drop = FALSE]
  colnames(g) <- names(levels)
  g
}
level_names <- function(f, l) paste0(tolower(f), seq_len(l))

for (cs in cases) {
  bgrid <- grid_of(cs$between)
  wgrid <- if (length(cs$within)) grid_of(cs$within) else data.frame(row.names = 1)
  conditions <- max(1, nrow(wgrid))
  groups <- nrow(bgrid)
  stopifnot(length(cs$sizes) == groups)
  # Subject i of group g, condition w: group and condition effects, a subject effect and noise
  # whose spread differs between conditions (so that sphericity does not hold).
  groupEffect <- rnorm(groups, 0, 3)
  conditionEffect <- rnorm(conditions, 0, 2)
  conditionSpread <- runif(conditions, 0.5, 3)
  values <- lapply(seq_len(groups), function(g) {
    n <- cs$sizes[g]
    subject <- rnorm(n, 0, 4)
    m <- sapply(seq_len(conditions), function(w)
      50 + groupEffect[g] + conditionEffect[w] + subject + rnorm(n, 0, conditionSpread[w]))
    m <- matrix(m, nrow = n)
    matrix(as.numeric(sprintf("%.2f", m)), nrow = n)
  })

  # The fixture.
  all <- c(cs$between, cs$within)
  flags <- c(rep("b", length(cs$between)), rep("w", length(cs$within)))
  lines <- "#Version:B"
  for (f in 1:3) {
    if (f <= length(all)) {
      nm <- names(all)[f]
      lines <- c(lines, sprintf("#Factor%d:%d:%s:%s:%s", f, all[f], nm,
                                paste(level_names(nm, all[f]), collapse = ":"), flags[f]))
    } else {
      lines <- c(lines, sprintf("#Factor%d:0:%s:%s", f, c("A", "B", "C")[f], flags[length(all)]))
    }
  }
  lines <- c(lines, "#UNUSEDv:2")
  for (r in seq_len(max(cs$sizes))) {
    cells <- unlist(lapply(seq_len(groups), function(g) {
      if (r <= cs$sizes[g]) sprintf("%.2f", values[[g]][r, ]) else rep("", conditions)
    }))
    lines <- c(lines, paste(cells, collapse = "\t"))
  }
  writeLines(lines, file.path("tests/data/results", paste0(cs$name, ".vrz")))

  # The long table R analyses.
  long <- NULL
  id <- 0
  for (g in seq_len(groups)) for (s in seq_len(cs$sizes[g])) {
    id <- id + 1
    for (w in seq_len(conditions)) {
      row <- data.frame(id = id, y = values[[g]][s, w])
      for (b in names(cs$between)) row[[b]] <- bgrid[g, b]
      for (f in names(cs$within)) row[[f]] <- wgrid[w, f]
      long <- rbind(long, row)
    }
  }
  for (f in names(all)) long[[f]] <- factor(long[[f]])
  a <- suppressMessages(aov_ez("id", "y", long, between = names(cs$between),
                               within = if (length(cs$within)) names(cs$within) else NULL,
                               type = 3, anova_table = list(es = c("pes", "ges"),
                                                            correction = "none")))
  tab <- a$anova_table
  cat(cs$name, " groups:", paste(cs$sizes, collapse = ", "), "\n")
  if (length(cs$within) == 0) {
    car3 <- a$Anova
    for (t in rownames(tab)) {
      cat(sprintf("    {\"%s\", %s, %s, %s, %s, %s, %s, %s, %s},\n", gsub(":", "*", t),
                  fmt(car3[t, "Sum Sq"]), fmt(tab[t, "num Df"]),
                  fmt(car3["Residuals", "Sum Sq"]), fmt(tab[t, "den Df"]), fmt(tab[t, "F"]),
                  fmt(tab[t, "Pr(>F)"]), fmt(tab[t, "ges"]), fmt(tab[t, "pes"])))
    }
  } else {
    s <- suppressWarnings(summary(a$Anova, multivariate = FALSE))
    u <- s$univariate.tests
    adj <- s$pval.adjustments
    sph <- s$sphericity.tests
    for (t in rownames(tab)) {
      cat(sprintf("    {\"%s\", %s, %s, %s, %s, %s, %s, %s, %s", gsub(":", "*", t),
                  fmt(u[t, "Sum Sq"]), fmt(tab[t, "num Df"]), fmt(u[t, "Error SS"]),
                  fmt(tab[t, "den Df"]), fmt(tab[t, "F"]), fmt(tab[t, "Pr(>F)"]),
                  fmt(tab[t, "ges"]), fmt(tab[t, "pes"])))
      if (!is.null(adj) && t %in% rownames(adj)) {
        cat(sprintf(",\n     {%s, %s, %s, %s, %s, %s}", fmt(adj[t, "GG eps"]),
                    fmt(adj[t, "Pr(>F[GG])"]), fmt(adj[t, "HF eps"]), fmt(adj[t, "Pr(>F[HF])"]),
                    fmt(sph[t, "Test statistic"]), fmt(sph[t, "p-value"])))
      }
      cat("},\n")
    }
  }
  if (cs$name == "unequal_w1b1") {
    cat("  descriptives: n, mean, sd per column\n")
    for (g in seq_len(groups)) for (w in seq_len(conditions)) {
      v <- values[[g]][, w]
      cat(sprintf("    {%d, %s, %s},\n", length(v), fmt(mean(v)), fmt(sd(v))))
    }
  }
}
