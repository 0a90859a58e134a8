# SPDX-License-Identifier: GPL-3.0-or-later
# Reference values of the multivariate tests, estimated marginal means, post hoc comparisons
# per factor and omega squared, from R (car, afex, emmeans, effectsize as Debian ships them),
# written as the C++ table that tests/results/FactorFollowUpTest.cpp includes:
#     Rscript tests/results/factor_follow_up.R > tests/results/FactorFollowUpReference.inc
# Each data set is laid out as the sheet holds it: one column per condition, the between-subject
# cells first (first between factor slowest), within each the within-subject conditions (first
# within factor slowest); a group's subjects in its top rows.
#   fit     <- afex::aov_ez("id", "y", long, between = ..., within = ..., type = 3)
#   emmeans::emmeans(fit, ~A), emmeans(fit, ~A:B)          (afex's multivariate model)
#   pairs(emm, adjust = "tukey" / "holm" / "bonferroni"); confint(pairs(emm, adjust = "none"))
#   car::Anova(mlm) multivariate tests: fit$Anova, summary(fit$Anova, multivariate = TRUE)
#   effectsize::omega_squared(fit, partial = FALSE / TRUE)
#   simple effects: emmeans(fit, ~A | B), then pairs() as above, adjusted per level of B
suppressMessages({
    library(afex)
    library(emmeans)
    library(car)
    library(effectsize)
})
afex_options(emmeans_model = "multivariate")
emm_options(lmer.df = "asymptotic")

num <- function(x) ifelse(is.na(x), "NaN", sprintf("%.17g", x))
vec <- function(x) paste0("{", paste(num(x), collapse = ", "), "}")
str <- function(x) paste0("{", paste0("\"", x, "\"", collapse = ", "), "}")

# data: list of per-between-cell matrices (subjects x within conditions); factors: list of
# list(name, levels, within).
emit_case <- function(name, kind, factors, cells) {
    between <- Filter(function(f) !f$within, factors)
    within <- Filter(function(f) f$within, factors)
    rev_grid <- function(fs) {
        if (length(fs) == 0) return(data.frame(dummy = 1)[, FALSE, drop = FALSE])
        g <- expand.grid(rev(lapply(fs, function(f) f$levels)), stringsAsFactors = FALSE)
        names(g) <- rev(sapply(fs, function(f) f$name))
        g[, rev(seq_along(fs)), drop = FALSE]
    }
    bgrid <- rev_grid(between)
    wgrid <- rev_grid(within)
    ncell <- max(1, nrow(bgrid))
    nw <- max(1, nrow(wgrid))
    long <- NULL
    id <- 0
    for (g in seq_len(ncell)) {
        m <- cells[[g]]
        for (s in seq_len(nrow(m))) {
            id <- id + 1
            for (w in seq_len(nw)) {
                row <- data.frame(id = factor(id), y = m[s, w])
                for (f in names(bgrid)) row[[f]] <- bgrid[g, f]
                for (f in names(wgrid)) row[[f]] <- wgrid[w, f]
                long <- rbind(long, row)
            }
        }
    }
    for (f in factors) long[[f$name]] <- factor(long[[f$name]], levels = f$levels)
    long$id <- factor(long$id)
    bn <- if (length(between)) sapply(between, function(f) f$name) else NULL
    wn <- if (length(within)) sapply(within, function(f) f$name) else NULL
    fit <- suppressMessages(aov_ez("id", "y", long, between = bn, within = wn, type = 3))

    # rows as the sheet holds them
    nrows <- max(sapply(cells, nrow))
    rows <- character()
    for (r in seq_len(nrows)) {
        v <- c()
        for (g in seq_len(ncell)) {
            m <- cells[[g]]
            v <- c(v, if (r <= nrow(m)) m[r, ] else rep(NA, nw))
        }
        rows <- c(rows, vec(v))
    }

    # multivariate tests
    mv <- character()
    if (length(within)) {
        a <- fit$Anova
        for (term in names(a$SSP)) {
            if (term == "(Intercept)") next
            H <- a$SSP[[term]]
            E <- a$SSPE[[term]]
            p <- ncol(H)
            if (p < 2 || !(a$error.df > p)) next
            eig <- Re(eigen(qr.coef(qr(E), H), symmetric = FALSE)$values)
            q <- a$df[term]
            tests <- rbind(stats:::Pillai(eig, q, a$error.df), stats:::Wilks(eig, q, a$error.df),
                           stats:::HL(eig, q, a$error.df), stats:::Roy(eig, q, a$error.df))
            pv <- pf(tests[, 2], tests[, 3], tests[, 4], lower.tail = FALSE)
            t4 <- sapply(1:4, function(i) vec(c(tests[i, ], pv[i])))
            mv <- c(mv, sprintf("{\"%s\", {%s}}", gsub(":", "*", term), paste(t4, collapse = ", ")))
        }
    }

    # marginal means: mains, then two-way interactions (first factor slowest)
    fn <- sapply(factors, function(f) f$name)
    specs <- as.list(fn)
    if (length(fn) >= 2) for (i in 1:(length(fn) - 1)) for (j in (i + 1):length(fn))
        specs[[length(specs) + 1]] <- c(fn[i], fn[j])
    emms <- character()
    for (sp in specs) {
        e <- summary(emmeans(fit, sp))
        if (length(sp) == 2) e <- e[order(e[[sp[1]]], e[[sp[2]]]), ]
        vals <- sapply(seq_len(nrow(e)), function(i)
            vec(c(e$emmean[i], e$SE[i], e$df[i], e$lower.CL[i], e$upper.CL[i])))
        emms <- c(emms, paste0("{", paste(vals, collapse = ", "), "}"))
    }

    # post hoc per factor
    ph <- character()
    for (f in factors) {
        e <- emmeans(fit, f$name)
        raw <- summary(pairs(e, adjust = "none"), infer = c(TRUE, TRUE))
        tk <- summary(pairs(e, adjust = "tukey"))$p.value
        ho <- summary(pairs(e, adjust = "holm"))$p.value
        bo <- summary(pairs(e, adjust = "bonferroni"))$p.value
        if (f$within) tk <- rep(NA, length(tk))
        vals <- sapply(seq_len(nrow(raw)), function(i)
            vec(c(raw$estimate[i], raw$SE[i], raw$t.ratio[i], raw$df[i], raw$p.value[i],
                  raw$lower.CL[i], raw$upper.CL[i], tk[i], ho[i], bo[i])))
        ph <- c(ph, paste0("{", paste(vals, collapse = ", "), "}"))
    }

    # simple effects: every ordered pair of factors, the compared factor slowest; per level of
    # the other factor its pairs (any third factor averaged with equal weights)
    se <- character()
    for (f in factors) for (g in factors) {
        if (identical(f$name, g$name)) next
        e <- emmeans(fit, as.formula(paste("~", f$name, "|", g$name)))
        raw <- summary(pairs(e, adjust = "none"), infer = c(TRUE, TRUE))
        tk <- summary(pairs(e, adjust = "tukey"))$p.value
        ho <- summary(pairs(e, adjust = "holm"))$p.value
        bo <- summary(pairs(e, adjust = "bonferroni"))$p.value
        if (f$within) tk <- rep(NA, length(tk))
        vals <- sapply(seq_len(nrow(raw)), function(i)
            vec(c(raw$estimate[i], raw$SE[i], raw$t.ratio[i], raw$df[i], raw$p.value[i],
                  raw$lower.CL[i], raw$upper.CL[i], tk[i], ho[i], bo[i])))
        se <- c(se, sprintf("{\"%s\", \"%s\", {%s}}", f$name, g$name,
                            paste(vals, collapse = ",\n        ")))
    }

    # omega squared
    om <- suppressMessages(omega_squared(fit, partial = FALSE, ci = NULL))
    pom <- suppressMessages(omega_squared(fit, partial = TRUE, ci = NULL))
    omegas <- sapply(seq_len(nrow(om)), function(i)
        sprintf("{\"%s\", %s, %s}", gsub(":", "*", om$Parameter[i]), num(om[[2]][i]),
                num(pom[[2]][i])))

    levels <- paste0("{", paste(sapply(factors, function(f) str(f$levels)), collapse = ", "), "}")
    names <- str(fn)
    cat(sprintf("    {\"%s\", %s, %s, %s,\n     {%s},\n     {%s},\n     {%s},\n     {%s},\n     {%s},\n     {%s}},\n",
                name, kind, names, levels, paste(rows, collapse = ",\n      "),
                paste(mv, collapse = ",\n      "), paste(emms, collapse = ",\n      "),
                paste(ph, collapse = ",\n      "), paste(omegas, collapse = ",\n      "),
                paste(se, collapse = ",\n      ")))
}

cat("// Made by tests/results/factor_follow_up.R; do not edit (see the calls there).\n")
cat("// clang-format off\n")
cat("static const std::vector<TReferenceCase> ReferenceCases = {\n")

# ToothGrowth: supp (OJ, VC) x dose (0.5, 1, 2), 10 per cell.
tg <- ToothGrowth
emit_case("ToothGrowth", "TwoBetween",
          list(list(name = "supp", levels = c("OJ", "VC"), within = FALSE),
               list(name = "dose", levels = c("0.5", "1", "2"), within = FALSE)),
          lapply(split(tg$len, list(tg$dose, tg$supp))[c(1, 2, 3, 4, 5, 6)],
                 function(v) matrix(v, ncol = 1)))

# warpbreaks: wool (A, B) x tension (L, M, H), 9 per cell.
wb <- warpbreaks
emit_case("warpbreaks", "TwoBetween",
          list(list(name = "wool", levels = c("A", "B"), within = FALSE),
               list(name = "tension", levels = c("L", "M", "H"), within = FALSE)),
          lapply(split(wb$breaks, list(wb$tension, wb$wool)), function(v) matrix(v, ncol = 1)))

# OBrienKaiser: treatment (control 5, A 4, B 7 subjects) x phase, each phase the mean of its
# five hours.
ok <- carData::OBrienKaiser
ph <- cbind(rowMeans(ok[, 3:7]), rowMeans(ok[, 8:12]), rowMeans(ok[, 13:17]))
emit_case("OBrienKaiser", "OneWithinOneBetween",
          list(list(name = "treatment", levels = c("control", "A", "B"), within = FALSE),
               list(name = "phase", levels = c("pre", "post", "fup"), within = TRUE)),
          lapply(c("control", "A", "B"), function(t) ph[ok$treatment == t, , drop = FALSE]))

# Random data of every kind: normal values with cell effects, rounded to 2 decimals.
set.seed(28)
random_case <- function(name, kind, levels, within, n) {
    factors <- lapply(seq_along(levels), function(i)
        list(name = LETTERS[i], levels = paste0(tolower(LETTERS[i]), seq_len(levels[i])),
             within = within[i]))
    ncell <- prod(levels[!within])
    nw <- prod(levels[within])
    cells <- lapply(seq_len(ncell), function(g) {
        size <- if (length(n) > 1) n[g] else n
        subject <- rnorm(size, 0, 2)
        m <- sapply(seq_len(nw), function(w) round(10 + g + 0.7 * w + subject + rnorm(size, 0, 1.5 + 0.3 * w), 2))
        matrix(m, nrow = size)
    })
    emit_case(name, kind, factors, cells)
}
random_case("random one between", "OneBetween", 4, FALSE, c(5, 7, 6, 4))
random_case("random two between", "TwoBetween", c(2, 3), c(FALSE, FALSE), 5)
random_case("random three between", "ThreeBetween", c(2, 2, 3), c(FALSE, FALSE, FALSE), 4)
random_case("random one within", "OneWithin", 4, TRUE, 9)
random_case("random two within", "TwoWithin", c(3, 3), c(TRUE, TRUE), 10)
random_case("random three within", "ThreeWithin", c(2, 3, 2), c(TRUE, TRUE, TRUE), 8)
random_case("random one within one between", "OneWithinOneBetween", c(3, 4), c(FALSE, TRUE), 7)
random_case("random one within two between", "OneWithinTwoBetween", c(2, 2, 3),
            c(FALSE, FALSE, TRUE), 6)
random_case("random two within one between", "TwoWithinOneBetween", c(2, 3, 3),
            c(FALSE, TRUE, TRUE), c(7, 9))
cat("};\n")
cat("// clang-format on\n")
